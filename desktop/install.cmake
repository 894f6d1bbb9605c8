# The desktop program's files outside the executable: the help pages beside it in the build
# tree (so Help works there), the build's version for the splash picture, and the install
# layout (bin/, share/applications/, share/icons/hicolor/, share/rastovec/help/).
include(GNUInstallDirs)

set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/artwork.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             RASTOVEC_VERSION="${PROJECT_VERSION}")

# Help looks for help/html/intro.htm in the program's own folder: copied there at every build,
# so an edited page reaches the build tree without a new configuration.
set(rastovec_help_source ${PROJECT_SOURCE_DIR}/help)
file(GLOB_RECURSE rastovec_help_files CONFIGURE_DEPENDS ${rastovec_help_source}/*)
set(rastovec_help_copies "")
foreach(page IN LISTS rastovec_help_files)
  file(RELATIVE_PATH relative ${rastovec_help_source} ${page})
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/help/${relative})
  add_custom_command(OUTPUT ${copy} COMMAND ${CMAKE_COMMAND} -E copy ${page} ${copy} DEPENDS ${page}
                     COMMENT "Copying help/${relative} beside the program" VERBATIM)
  list(APPEND rastovec_help_copies ${copy})
endforeach()
add_custom_target(rastovec_help ALL DEPENDS ${rastovec_help_copies})

if(TARGET rastovec)
  add_dependencies(rastovec rastovec_help)
  install(TARGETS rastovec RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/rastovec.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/share/icons/hicolor/scalable/apps/rastovec.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  # The program finds these from its own folder as ../share/rastovec/help/.
  install(DIRECTORY ${rastovec_help_source}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/rastovec/help)
endif()
