# Run by `cmake --install`: installs the desktop entry with Exec naming the installed program by
# its full path, so that a prefix whose bin/ is not on PATH (~/.local) still starts it from the
# menu. The prefix is the one the install is run with (--prefix), not the configured one.
#   TILLOWEN_DESKTOP_ENTRY  the entry as written for a program on PATH ("Exec=tillowen %F")
#   TILLOWEN_ENTRY_BUILT    where to write the entry to install
file(READ "${TILLOWEN_DESKTOP_ENTRY}" entry)

set(program "${CMAKE_INSTALL_PREFIX}/bin/tillowen")
if(program MATCHES "[^A-Za-z0-9/._+-]")
  # Quoted, with the characters that quoting leaves special escaped; then the entry's own string
  # escape doubles every backslash.
  string(REPLACE "\\" "\\\\" program "${program}")
  string(REPLACE "\"" "\\\"" program "${program}")
  string(REPLACE "`" "\\`" program "${program}")
  string(REPLACE "$" "\\$" program "${program}")
  string(REPLACE "\\" "\\\\" program "${program}")
  set(program "\"${program}\"")
endif()
# A percent sign would start a field code.
string(REPLACE "%" "%%" program "${program}")

string(FIND "${entry}" "\nExec=tillowen " at)
if(at EQUAL -1)
  message(FATAL_ERROR "${TILLOWEN_DESKTOP_ENTRY} has no line \"Exec=tillowen ...\"")
endif()
string(REPLACE "\nExec=tillowen " "\nExec=${program} " entry "${entry}")
file(WRITE "${TILLOWEN_ENTRY_BUILT}" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES "${TILLOWEN_ENTRY_BUILT}")
