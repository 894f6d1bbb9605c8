# The desktop program's files outside the executable: the help pages beside it in the build
# tree (so Help works there), the build's version for the splash picture, and the install
# layout (bin/, share/applications/, share/icons/hicolor/ scalable and 256 x 256,
# share/rastovec/help/).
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
  # A 256 x 256 PNG of the painted icon, for desktops without an SVG reader. The build's own
  # tool paints it (offscreen; a sanitizer build's leak check is not the point of this step).
  add_executable(rastovec_make_icon ${CMAKE_CURRENT_SOURCE_DIR}/icon_tool/make_icon.cpp)
  target_link_libraries(rastovec_make_icon PRIVATE rastovec_desktop)
  set(rastovec_icon_png ${CMAKE_CURRENT_BINARY_DIR}/icons/256x256/rastovec.png)
  add_custom_command(OUTPUT ${rastovec_icon_png}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/256x256
                     COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
                             $<TARGET_FILE:rastovec_make_icon> ${rastovec_icon_png} 256
                     DEPENDS rastovec_make_icon COMMENT "Painting the 256 x 256 application icon" VERBATIM)
  add_custom_target(rastovec_icon_png ALL DEPENDS ${rastovec_icon_png})
  add_dependencies(rastovec rastovec_help rastovec_icon_png)
  install(TARGETS rastovec RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/rastovec.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/share/icons/hicolor/scalable/apps/rastovec.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${rastovec_icon_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
  # The program finds these from its own folder as ../share/rastovec/help/.
  install(DIRECTORY ${rastovec_help_source}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/rastovec/help)
endif()
