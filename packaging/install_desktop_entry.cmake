# Run at install time: writes the desktop entry with Exec naming the installed binary
# by its full path, under the prefix the install is really made to (cmake --install
# --prefix, or CPack's /usr with DESTDIR set to its staging folder).

set(exe "${CMAKE_INSTALL_PREFIX}/${KICKMOOR_GAMESDIR}/kickmoor")
# A path with a character the desktop entry format reserves is quoted, with the escapes
# that format asks for inside quotes and then the one every string value gets.
set(exec "${exe}")
if(exe MATCHES "[^A-Za-z0-9_./+,:@~-]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "%" "%%" exec "${exec}")
  set(exec "\"${exec}\"")
endif()

get_filename_component(name "${KICKMOOR_DESKTOP_SOURCE}" NAME)
file(READ "${KICKMOOR_DESKTOP_SOURCE}" entry)
string(REGEX REPLACE "\nExec=[^\n]*" "\nExec=${exec}" entry "${entry}")
file(WRITE "${KICKMOOR_DESKTOP_STAGE}/${name}" "${entry}")
file(INSTALL "${KICKMOOR_DESKTOP_STAGE}/${name}"
     DESTINATION "${CMAKE_INSTALL_PREFIX}/${KICKMOOR_APPLICATIONSDIR}")
