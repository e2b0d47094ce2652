# cmake -DBIN=<the programs' folder> -DPAGES=<the built pages' folder> -P manpage_check.cmake
# Reads each manual page as man shows it and finds every line of the program's --help in it,
# in order: a help line the page lost, mangled (a backslash, a leading dot, a dash) or left
# stale fails here.
find_program(MAN man)
if(NOT MAN)
    message("SKIPPED: man (man-db) is not installed")
    return()
endif()

# Case aside (a heading "commands:" is the page's COMMANDS), spaces collapsed, since man
# fills the lines anew.
function(flattened out text)
    string(TOLOWER "${text}" text)
    string(REGEX REPLACE "[ \t\n]+" " " text "${text}")
    string(STRIP "${text}" text)
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

foreach(program vorlek vorlek-db vorlek-meter)
    set(page "${PAGES}/${program}.1")
    if(NOT EXISTS "${page}")
        message(FATAL_ERROR "no manual page for ${program} at ${page}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C LANG=C LANGUAGE=
                            "${BIN}/${program}" --help
                    RESULT_VARIABLE rc OUTPUT_VARIABLE help)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${program} --help failed: ${rc}")
    endif()
    string(REPLACE "${BIN}/${program}" "${program}" help "${help}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C MANWIDTH=80 ${MAN} -l "${page}"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE shown ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
        message(FATAL_ERROR "man cannot show ${page}: ${err}")
    endif()
    flattened(shown "${shown}")

    string(REPLACE ";" "<semicolon>" help "${help}")
    string(REPLACE "[" "<open>" help "${help}")
    string(REPLACE "]" "<close>" help "${help}")
    string(REPLACE "\n" ";" lines "${help}")
    set(from 0)
    foreach(line IN LISTS lines)
        string(REPLACE "<semicolon>" ";" line "${line}")
        string(REPLACE "<open>" "[" line "${line}")
        string(REPLACE "<close>" "]" line "${line}")
        # The page's synopsis and headings carry the text without its label and colon.
        string(REGEX REPLACE "^[Uu]sage: +" "" line "${line}")
        string(REGEX REPLACE "^([A-Za-z][^:]*):$" "\\1" line "${line}")
        flattened(line "${line}")
        if(line STREQUAL "")
            continue()
        endif()
        string(SUBSTRING "${shown}" ${from} -1 rest)
        string(FIND "${rest}" "${line}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${program}.1 lacks, or has out of order, this line of "
                                "${program} --help:\n  ${line}\nThe page as man shows it:\n"
                                "${shown}")
        endif()
        string(LENGTH "${line}" length)
        math(EXPR from "${from} + ${at} + ${length}")
    endforeach()
endforeach()
