# cmake -DLUPDATE=... -DPROJECT_IN=... -DGENERATE=... -DTS_DIR=... -DSCRATCH=... -P translations_check.cmake
# Runs lupdate over the window's sources into copies of the .ts files: a text
# that lupdate adds, or one left without its translation, fails the check.
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND ${CMAKE_COMMAND} -DIN_FILE=${PROJECT_IN} -DOUT_FILE=${SCRATCH}/project.json
                        -P ${GENERATE}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "could not describe the sources for lupdate")
endif()
file(GLOB ts_files "${TS_DIR}/*.ts")
if(NOT ts_files)
    message(FATAL_ERROR "no .ts files in ${TS_DIR}")
endif()
foreach(ts ${ts_files})
    get_filename_component(name "${ts}" NAME)
    file(COPY_FILE "${ts}" "${SCRATCH}/${name}")
    execute_process(COMMAND ${LUPDATE} -project ${SCRATCH}/project.json -no-obsolete -locations none
                            -ts ${SCRATCH}/${name}
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "lupdate failed on ${name}")
    endif()
    file(STRINGS "${SCRATCH}/${name}" lines)
    set(source "")
    set(missing "")
    foreach(line IN LISTS lines)
        if(line MATCHES "<source>(.*)</source>")
            set(source "${CMAKE_MATCH_1}")
        elseif(line MATCHES "<translation type=\"unfinished\"|<translation></translation>|<translation/>")
            list(APPEND missing "${source}")
        endif()
    endforeach()
    if(missing)
        list(JOIN missing "\n  " missing)
        message(FATAL_ERROR "${name} lacks the translation of:\n  ${missing}\n"
                "Run: cmake --build BUILD --target update_translations, then translate them.")
    endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
