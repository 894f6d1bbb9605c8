# Test helper for the install tests (cmake -P scripts): install_into_prefix() installs the
# build BUILD_DIR into a fresh PREFIX, stopping the script with cmake's output when it fails.
function(install_into_prefix)
  file(REMOVE_RECURSE ${PREFIX})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
  endif()
endfunction()
