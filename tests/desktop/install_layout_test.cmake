# Installs the build BUILD_DIR into a fresh PREFIX and checks the layout: the program, its
# desktop entry, its icon and the help pages where a desktop and the program look for them (and
# the Python package's files PYTHON_FILES, when the build has the module).
#   cmake -DBUILD_DIR=... -DPREFIX=... -DSOURCE_DIR=... [-DPYTHON_FILES=...] -P install_layout_test.cmake
foreach(var BUILD_DIR PREFIX SOURCE_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "${var} not given")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/../support/install_prefix.cmake)
install_into_prefix()

set(failures "")
# expect(CONDITION TEXT): notes TEXT as a failure unless the if() condition CONDITION holds.
function(expect condition text)
  cmake_language(EVAL CODE "if(NOT (${condition}))\n  set(failed 1)\nendif()")
  if(failed)
    set(failures "${failures}  ${text}\n" PARENT_SCOPE)
  endif()
endfunction()

# The files installed, nothing but these.
file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
set(expected bin/rastovec share/applications/rastovec.desktop share/icons/hicolor/scalable/apps/rastovec.svg
    share/icons/hicolor/256x256/apps/rastovec.png share/rastovec/help/html/intro.htm)
foreach(path IN LISTS expected)
  expect("EXISTS ${PREFIX}/${path}" "missing ${path}")
endforeach()
# The Python package, when the build has the module (PYTHON_FILES: its files under the prefix).
list(APPEND expected ${PYTHON_FILES})
file(GLOB_RECURSE help_pages RELATIVE ${SOURCE_DIR}/help ${SOURCE_DIR}/help/*)
foreach(page IN LISTS help_pages)
  list(APPEND expected share/rastovec/help/${page})
endforeach()
list(REMOVE_DUPLICATES expected)
list(SORT expected)
if(NOT installed STREQUAL expected)
  string(APPEND failures "  installed ${installed}, expected ${expected}\n")
endif()

# The program runs from there; the entry starts it by name with the files given, and names the
# icon by its installed name.
if(EXISTS ${PREFIX}/bin/rastovec)
  file(READ ${PREFIX}/bin/rastovec head LIMIT 4 HEX)
  expect("head STREQUAL \"7f454c46\"" "bin/rastovec is not an ELF program")
  execute_process(COMMAND test -x ${PREFIX}/bin/rastovec RESULT_VARIABLE not_executable)
  expect("not_executable EQUAL 0" "bin/rastovec is not executable")
endif()
if(EXISTS ${PREFIX}/share/applications/rastovec.desktop)
  file(STRINGS ${PREFIX}/share/applications/rastovec.desktop entry)
  foreach(line "[Desktop Entry]" "Type=Application" "Name=Rastovec" "Exec=rastovec %F" "Icon=rastovec"
          "MimeType=image/bmp;image/png;image/tiff;" "Terminal=false" "Categories=Graphics;2DGraphics;VectorGraphics;Qt;")
    list(FIND entry "${line}" at)
    expect("at GREATER -1" "rastovec.desktop lacks the line '${line}'")
  endforeach()
endif()
if(EXISTS ${PREFIX}/share/icons/hicolor/scalable/apps/rastovec.svg)
  file(READ ${PREFIX}/share/icons/hicolor/scalable/apps/rastovec.svg svg)
  expect("svg MATCHES \"<svg [^>]*xmlns=\\\"http://www.w3.org/2000/svg\\\"\"" "rastovec.svg is not an SVG picture")
endif()
if(EXISTS ${PREFIX}/share/icons/hicolor/256x256/apps/rastovec.png)
  # PNG signature, then the IHDR chunk's width and height: 256 x 256.
  file(READ ${PREFIX}/share/icons/hicolor/256x256/apps/rastovec.png png LIMIT 24 HEX)
  expect("png STREQUAL \"89504e470d0a1a0a0000000d494844520000010000000100\"" "rastovec.png is not a 256 x 256 PNG picture")
endif()
if(EXISTS ${PREFIX}/share/rastovec/help/html/intro.htm)
  file(READ ${PREFIX}/share/rastovec/help/html/intro.htm page)
  file(READ ${SOURCE_DIR}/help/html/intro.htm source_page)
  expect("page STREQUAL source_page" "the installed help page differs from help/html/intro.htm")
endif()
# Help from the build tree: the same page beside the program there.
expect("EXISTS ${BUILD_DIR}/desktop/help/html/intro.htm" "no help/html/intro.htm beside the program in the build tree")

file(REMOVE_RECURSE ${PREFIX})
if(failures)
  message(FATAL_ERROR "install layout:\n${failures}")
endif()
message(STATUS "install layout as expected: ${installed}")
