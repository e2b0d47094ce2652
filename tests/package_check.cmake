# cmake -DBUILD=<build dir> -DCPACK=<cpack> -DSCRATCH=<folder> -P package_check.cmake
# Builds the Debian package and checks what it holds, what it depends on, and
# what lintian, appstreamcli and desktop-file-validate say of it.
find_program(DPKG_DEB dpkg-deb)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT DPKG_DEB OR NOT DPKG_SHLIBDEPS)
    message("SKIPPED: dpkg-deb or dpkg-shlibdeps (dpkg-dev) is not installed")
    return()
endif()
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND ${CPACK} -G DEB --config "${BUILD}/CPackConfig.cmake" -B "${SCRATCH}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 300)
file(GLOB deb "${SCRATCH}/*.deb")
if(NOT rc EQUAL 0 OR NOT deb)
    message(FATAL_ERROR "cpack failed:\n${out}")
endif()

execute_process(COMMAND ${DPKG_DEB} -f "${deb}" Depends OUTPUT_VARIABLE depends)
foreach(library libqt6widgets6 libqt6serialport6 libc6)
    if(NOT depends MATCHES "${library}")
        message(FATAL_ERROR "the package does not depend on ${library}: ${depends}")
    endif()
endforeach()

execute_process(COMMAND ${DPKG_DEB} -x "${deb}" "${SCRATCH}/root")
set(root "${SCRATCH}/root")
foreach(file usr/bin/vorlek usr/bin/vorlek-db usr/bin/vorlek-meter usr/share/vorlek/VorlekII.mdb
        usr/share/applications/org.digitalvorlek.Vorlek.desktop
        usr/share/icons/hicolor/scalable/apps/org.digitalvorlek.Vorlek.svg
        usr/share/metainfo/org.digitalvorlek.Vorlek.metainfo.xml
        usr/share/doc/vorlek/copyright usr/share/doc/vorlek/changelog.gz
        usr/share/man/man1/vorlek.1.gz usr/share/man/man1/vorlek-db.1.gz
        usr/share/man/man1/vorlek-meter.1.gz)
    if(NOT EXISTS "${root}/${file}")
        message(FATAL_ERROR "the package lacks ${file}")
    endif()
endforeach()
# Nothing a user edits: the list is made in each user's data folder.
file(GLOB_RECURSE stray "${root}/usr/bin/*.mdb" "${root}/usr/local/*")
if(stray)
    message(FATAL_ERROR "the package holds ${stray}")
endif()

find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
    execute_process(COMMAND ${APPSTREAMCLI} validate-tree --no-net "${root}"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "appstreamcli refuses the metadata:\n${out}")
    endif()
else()
    message(STATUS "appstreamcli is not installed: the AppStream metadata is not checked")
endif()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
    execute_process(COMMAND ${DESKTOP_FILE_VALIDATE}
                            "${root}/usr/share/applications/org.digitalvorlek.Vorlek.desktop"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "desktop-file-validate refuses the entry:\n${out}")
    endif()
endif()

find_program(LINTIAN lintian)
if(NOT LINTIAN)
    file(REMOVE_RECURSE "${SCRATCH}")
    message("SKIPPED: lintian is not installed (the package's files were checked)")
    return()
endif()
execute_process(COMMAND ${LINTIAN} --fail-on error "${deb}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
if(NOT rc EQUAL 0 OR out MATCHES "(^|\n)E: ")
    message(FATAL_ERROR "lintian finds errors:\n${out}${err}")
endif()
message(STATUS "lintian:\n${out}")
file(REMOVE_RECURSE "${SCRATCH}")
