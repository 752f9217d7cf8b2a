# Installs BUILD_DIR under STAGE_DIR/usr and checks the tree a desktop would see.
# Fails with a message naming the first thing that is wrong.

file(REMOVE_RECURSE ${STAGE_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGE_DIR}/usr
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(usr ${STAGE_DIR}/usr)

# The launcher names the binary and the icon; both must be where it says.
set(desktop ${usr}/share/applications/${APP_ID}.desktop)
if(NOT EXISTS ${desktop})
  message(FATAL_ERROR "no launcher at ${desktop}")
endif()
file(STRINGS ${desktop} exec_line REGEX "^Exec=")
file(STRINGS ${desktop} icon_line REGEX "^Icon=")
string(REGEX REPLACE "^Icon=" "" icon_name "${icon_line}")
# The launcher starts the binary where this install put it, whatever the prefix: a
# full path, to a program under games/.
string(REGEX REPLACE "^Exec=" "" exec_value "${exec_line}")
if(exec_value MATCHES "^\"([^\"]*)\"$")
  set(exec_path "${CMAKE_MATCH_1}")
else()
  string(REGEX REPLACE " .*" "" exec_path "${exec_value}")
endif()
if(NOT exec_path STREQUAL "${usr}/games/kickmoor")
  message(FATAL_ERROR "the launcher starts '${exec_value}', not the installed ${usr}/games/kickmoor")
endif()
if(NOT EXISTS ${exec_path} OR IS_DIRECTORY ${exec_path})
  message(FATAL_ERROR "the launcher starts '${exec_path}', which is not installed")
endif()
execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${desktop} RESULT_VARIABLE result
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR output)
  message(FATAL_ERROR "the installed launcher is not valid:\n${output}")
endif()
if(EXISTS ${usr}/bin/kickmoor)
  message(FATAL_ERROR "kickmoor is installed in bin/ as well as in games/")
endif()

# The manual page and the changelog, gzip-compressed as Debian wants them.
foreach(doc share/man/man6/kickmoor.6.gz share/doc/kickmoor/changelog.gz)
  if(NOT EXISTS ${usr}/${doc})
    message(FATAL_ERROR "no ${doc}")
  endif()
  file(READ ${usr}/${doc} magic LIMIT 2 HEX)
  if(NOT magic STREQUAL "1f8b")
    message(FATAL_ERROR "${doc} is not gzip-compressed")
  endif()
endforeach()

if(NOT icon_name STREQUAL APP_ID)
  message(FATAL_ERROR "the launcher's icon is '${icon_name}', not the application id ${APP_ID}")
endif()

set(hicolor ${usr}/share/icons/hicolor)
if(NOT EXISTS ${hicolor}/scalable/apps/${icon_name}.svg)
  message(FATAL_ERROR "no scalable icon ${icon_name}.svg")
endif()
foreach(size 16 32 48 64 128 256)
  set(png ${hicolor}/${size}x${size}/apps/${icon_name}.png)
  if(NOT EXISTS ${png})
    message(FATAL_ERROR "no ${size}x${size} icon at ${png}")
  endif()
  # A PNG starts with its signature and then the IHDR chunk: width and height are the
  # big-endian words at bytes 16 and 20.
  file(READ ${png} signature LIMIT 8 HEX)
  file(READ ${png} width_hex OFFSET 16 LIMIT 4 HEX)
  file(READ ${png} height_hex OFFSET 20 LIMIT 4 HEX)
  if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${png} is not a PNG")
  endif()
  math(EXPR width "0x${width_hex}")
  math(EXPR height "0x${height_hex}")
  if(NOT width EQUAL size OR NOT height EQUAL size)
    message(FATAL_ERROR "${png} is ${width}x${height}, not ${size}x${size}")
  endif()
endforeach()

# The metainfo must launch this launcher; validate-tree also checks that the desktop
# file it names is installed beside it.
set(metainfo ${usr}/share/metainfo/${APP_ID}.metainfo.xml)
if(NOT EXISTS ${metainfo})
  message(FATAL_ERROR "no metainfo at ${metainfo}")
endif()
file(READ ${metainfo} metainfo_text)
if(NOT metainfo_text MATCHES "<launchable type=\"desktop-id\">${APP_ID}\\.desktop</launchable>")
  message(FATAL_ERROR "the metainfo does not launch ${APP_ID}.desktop")
endif()
execute_process(COMMAND ${APPSTREAMCLI} validate-tree --no-net ${STAGE_DIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate-tree failed (${result}):\n${output}")
endif()
