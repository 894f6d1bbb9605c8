# Installs the build BUILD_DIR into a fresh PREFIX and imports the rastovec package from
# PREFIX/PYTHON_DIR: the compiled module and the Python files are there and work.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DPYTHON=... -DPYTHON_DIR=... -P install_package_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../support/install_prefix.cmake)
install_into_prefix()
set(check [=[
import sys, numpy, rastovec, rastovec.batch
assert rastovec.__file__.startswith(sys.argv[1]), rastovec.__file__
ink = numpy.zeros((40, 60), bool)
ink[18:22, 5:55] = True
lines = rastovec.convert(ink)
assert len(lines) == 1 and lines.to_dxf().startswith("0\r\n"), lines.to_dxf()[:40]
]=])
execute_process(COMMAND ${CMAKE_COMMAND} -E env PYTHONPATH=${PREFIX}/${PYTHON_DIR} PYTHONDONTWRITEBYTECODE=1
                        ${PYTHON} -c "${check}" ${PREFIX}/${PYTHON_DIR}/rastovec
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(REMOVE_RECURSE ${PREFIX})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed package does not work (${status}):\n${output}")
endif()
