# cmake -DBUILD=<build dir> -DSCRATCH=<empty folder> -P install_check.cmake
# Installs the build the ways a user does and checks what each gets: into a
# prefix of the user's own (twice), staged for a package, and as root.
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)

# `as` is "user" or "root"; root installs as an ordinary user through setpriv. Where that user
# cannot reach the build (one under /root, which only root may enter), it installs with the
# one capability to read and pass through every folder, as the developer who owns the build
# may: its real user stays root, which the system's access checks take, and it writes as
# nobody, where nobody may write.
set(as_user setpriv --reuid=65534 --regid=65534 --clear-groups)
if(uid STREQUAL "0")
    execute_process(COMMAND ${as_user} test -r "${BUILD}/cmake_install.cmake"
                    RESULT_VARIABLE unreachable)
    if(unreachable)
        set(as_user setpriv --ruid=0 --euid=65534 --regid=65534 --clear-groups
            --inh-caps=+dac_read_search --ambient-caps=+dac_read_search)
    endif()
endif()

function(install_to prefix as)
    set(command ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${prefix}")
    if(as STREQUAL "user" AND uid STREQUAL "0")
        file(CHMOD "${SCRATCH}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
             GROUP_READ GROUP_WRITE GROUP_EXECUTE WORLD_READ WORLD_WRITE WORLD_EXECUTE)
        list(PREPEND command ${as_user})
        # The install lists what it wrote in the build folder.
        file(TOUCH "${BUILD}/install_manifest.txt")
        file(CHMOD "${BUILD}/install_manifest.txt" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
             GROUP_WRITE WORLD_READ WORLD_WRITE)
    endif()
    execute_process(COMMAND ${command} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out
                    TIMEOUT 60)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "cmake --install as ${as} failed: ${rc}\n${out}")
    endif()
endfunction()

function(expect_files prefix)
    foreach(file bin/vorlek bin/vorlek-db bin/vorlek-meter share/vorlek/VorlekII.mdb
            share/applications/org.digitalvorlek.Vorlek.desktop
            share/icons/hicolor/scalable/apps/org.digitalvorlek.Vorlek.svg
            share/metainfo/org.digitalvorlek.Vorlek.metainfo.xml share/man/man1/vorlek.1.gz
            share/man/man1/vorlek-db.1.gz share/man/man1/vorlek-meter.1.gz)
        if(NOT EXISTS "${prefix}/${file}")
            message(FATAL_ERROR "${file} not installed into ${prefix}")
        endif()
    endforeach()
endfunction()

# Where the build has one, vorlek-db hands fill and .xlsx to vorlek-db-full, installed in
# libexec: the installed vorlek-db finds it there.
function(expect_full_tool prefix)
    if(NOT EXISTS "${BUILD}/bin/vorlek-db-full")
        return()
    endif()
    execute_process(COMMAND "${prefix}/bin/vorlek-db" fill RESULT_VARIABLE rc
                    OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 30)
    if(NOT out MATCHES "^usage: vorlek-db fill ")
        message(FATAL_ERROR "the installed vorlek-db does not reach vorlek-db-full: ${out}")
    endif()
endfunction()

function(expect_entry entry exec)
    file(READ "${entry}" text)
    foreach(line "\nExec=${exec} %f\n" "\nIcon=org.digitalvorlek.Vorlek\n"
            "\nMimeType=application/vnd.ms-access;application/x-msaccess;\n")
        string(FIND "${text}" "${line}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "desktop entry lacks ${line}:\n${text}")
        endif()
    endforeach()
endfunction()

# The user's own prefix: the list beside the program too, and kept the next time.
set(own "${SCRATCH}/my programs")
if(uid STREQUAL "0" AND NOT EXISTS /usr/bin/setpriv)
    message("SKIPPED: running as root without setpriv, no install as a user")
else()
    install_to("${own}" user)
    expect_files("${own}")
    expect_full_tool("${own}")
    file(SHA256 "${own}/bin/VorlekII.mdb" beside)
    file(SHA256 "${own}/share/vorlek/VorlekII.mdb" pristine)
    if(NOT beside STREQUAL pristine)
        message(FATAL_ERROR "the list beside the program is not the default one")
    endif()
    expect_entry("${own}/share/applications/org.digitalvorlek.Vorlek.desktop"
                 "\"${own}/bin/vorlek\"")
    file(WRITE "${own}/bin/VorlekII.mdb" "the user's channels")
    install_to("${own}" user)
    file(READ "${own}/bin/VorlekII.mdb" kept)
    if(NOT kept STREQUAL "the user's channels")
        message(FATAL_ERROR "the user's database was replaced")
    endif()
endif()

# Staged for a package: no list beside the program; the entry names the final place.
set(ENV{DESTDIR} "${SCRATCH}/stage")
install_to(/usr root)
unset(ENV{DESTDIR})
expect_files("${SCRATCH}/stage/usr")
if(EXISTS "${SCRATCH}/stage/usr/bin/VorlekII.mdb")
    message(FATAL_ERROR "a package would carry a channel list beside the program")
endif()
expect_entry("${SCRATCH}/stage/usr/share/applications/org.digitalvorlek.Vorlek.desktop"
             "/usr/bin/vorlek")
# The default list is the one made afresh by the build, never the file beside
# the program in the build folder, which may hold a developer's edits.
file(SHA256 "${SCRATCH}/stage/usr/share/vorlek/VorlekII.mdb" staged)
file(SHA256 "${BUILD}/share/VorlekII.mdb" pristine)
if(NOT staged STREQUAL pristine)
    message(FATAL_ERROR "the installed default list is not the pristine one")
endif()

# Root installs for every user: each gets a list in their own data folder.
if(uid STREQUAL "0")
    install_to("${SCRATCH}/system" root)
    if(EXISTS "${SCRATCH}/system/bin/VorlekII.mdb")
        message(FATAL_ERROR "an install by root put a channel list beside the program")
    endif()
endif()
file(REMOVE_RECURSE "${SCRATCH}")
