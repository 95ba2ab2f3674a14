# Run by `cmake --install`: writes PREFIX/share/applications/brontal.desktop with Exec= set to
# the installed program (the prefix without DESTDIR, which only stages the files). Written in
# place rather than generated in the build folder, which a `sudo` install would leave to root.
set(program "${CMAKE_INSTALL_PREFIX}/bin/brontal")

# The desktop-entry format wants an argument holding a reserved character quoted, with \ " ` $
# escaped inside the quotes, and then every backslash of the value escaped once more.
if(program MATCHES "[^-A-Za-z0-9_./+,:=@]")
    foreach(c "\\" "\"" "`" "$")
        string(REPLACE "${c}" "\\${c}" program "${program}")
    endforeach()
    string(REPLACE "\\" "\\\\" program "\"${program}\"")
endif()
string(REPLACE "%" "%%" program "${program}")

set(BRONTAL_EXEC "${program}")
set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/brontal.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${BRONTAL_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
