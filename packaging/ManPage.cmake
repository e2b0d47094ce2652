# cmake -DPROGRAM=<program> -DNAME=<name> -DSUMMARY=<one line> -DVERSION=<version>
#       -DSEE_ALSO=<name,name> -DOUTPUT=<file> -P ManPage.cmake
#
# Writes the program's manual page from its own --help, so that the page says what the program
# says and the two cannot drift apart: the usage becomes the synopsis, a line "Title:" a
# section, the lines indented under it that section's entries, any other paragraph the
# description. Every word of --help reaches the page, in its order; tests/manpage_check.cmake
# holds the page to that.

# The English help (the window's is translated in a Turkish locale), with the program named as
# the user types it rather than by the path it was run from here.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C LANG=C LANGUAGE= ${PROGRAM} --help
                RESULT_VARIABLE rc OUTPUT_VARIABLE help ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR help STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} --help failed (${rc}): ${err}")
endif()
string(REPLACE "${PROGRAM}" "${NAME}" help "${help}")

# Troff reads a backslash as an escape and a leading dot or quote as a request; "\-" is the
# plain hyphen-minus that a reader can copy into a command line.
function(troff_text out text)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    if(text MATCHES "^[.']")
        set(text "\\&${text}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# CMake's lists split at ";" and hold "[...]" together: both stand in for themselves until the
# page is written.
string(REPLACE ";" "<semicolon>" help "${help}")
string(REPLACE "[" "<open>" help "${help}")
string(REPLACE "]" "<close>" help "${help}")
string(REGEX REPLACE "\n+$" "" help "${help}")
string(REPLACE "\n" ";" lines "${help}")

string(TOUPPER "${NAME}" title)
troff_text(name_text "${NAME}")
troff_text(summary_text "${SUMMARY}")
# No date: the same sources make the same page.
set(page ".TH \"${title}\" 1 \"\" \"Digital Vorlek ${VERSION}\" \"User Commands\"
.\\\" Made from ${NAME} --help when the program was built; edit the help, not this page.
.nh
.ad l
.SH NAME
${name_text} \\- ${summary_text}
")

set(section "")       # SYNOPSIS, DESCRIPTION or a section of the help's own
set(described FALSE)  # whether the page has its DESCRIPTION yet
set(entry_indent -1)  # the indent of a section's entries, from its first
set(previous_blank TRUE)
set(in_paragraph FALSE) # whether the line before was a paragraph's
foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*$")
        set(previous_blank TRUE)
        set(in_paragraph FALSE)
        continue()
    endif()
    string(STRIP "${line}" text)
    string(REGEX REPLACE "^ +" "" unindented "${line}")
    string(LENGTH "${line}" length)
    string(LENGTH "${unindented}" indent)
    math(EXPR indent "${length} - ${indent}")
    if(indent EQUAL 0 AND text MATCHES "^[Uu]sage: *(.*)$")
        string(APPEND page ".SH SYNOPSIS\n")
        troff_text(usage "${CMAKE_MATCH_1}")
        string(APPEND page "${usage}\n")
        set(section SYNOPSIS)
    elseif(section STREQUAL "SYNOPSIS" AND indent GREATER 0 AND NOT previous_blank)
        troff_text(usage "${text}")
        string(APPEND page "${usage}\n")
    elseif(indent EQUAL 0 AND previous_blank AND text MATCHES "^([A-Za-z][^:]*):$")
        string(TOUPPER "${CMAKE_MATCH_1}" heading)
        troff_text(heading "${heading}")
        string(APPEND page ".SH \"${heading}\"\n")
        set(section "${heading}")
        set(entry_indent -1)
    elseif(indent GREATER 0 AND NOT section STREQUAL "" AND NOT section STREQUAL "SYNOPSIS"
           AND NOT section STREQUAL "DESCRIPTION")
        if(entry_indent LESS 0)
            set(entry_indent ${indent})
        endif()
        if(indent GREATER entry_indent)
            # More of the entry above.
            troff_text(more "${text}")
            string(APPEND page "${more}\n")
        elseif(text MATCHES "^([^ ]+( [^ ]+)*)   *(.*)$")
            # "-h, --help     Displays help": the tag, then what it does.
            troff_text(tag "${CMAKE_MATCH_1}")
            troff_text(more "${CMAKE_MATCH_3}")
            string(APPEND page ".TP\n${tag}\n${more}\n")
        else()
            troff_text(tag "${text}")
            string(APPEND page ".TP\n${tag}\n")
        endif()
    else()
        if(NOT in_paragraph)
            if(described)
                string(APPEND page ".PP\n")
            else()
                string(APPEND page ".SH DESCRIPTION\n")
                set(described TRUE)
                set(section DESCRIPTION)
            endif()
        endif()
        troff_text(paragraph "${text}")
        string(APPEND page "${paragraph}\n")
        set(in_paragraph TRUE)
        set(previous_blank FALSE)
        continue()
    endif()
    set(previous_blank FALSE)
    set(in_paragraph FALSE)
endforeach()

if(SEE_ALSO)
    string(APPEND page ".SH \"SEE ALSO\"\n")
    set(references "")
    string(REPLACE "," ";" SEE_ALSO "${SEE_ALSO}")
    foreach(other IN LISTS SEE_ALSO)
        troff_text(other "${other}")
        list(APPEND references ".BR ${other} (1)")
    endforeach()
    list(JOIN references ",\n" references)
    string(APPEND page "${references}\n")
endif()

string(REPLACE "<semicolon>" ";" page "${page}")
string(REPLACE "<open>" "[" page "${page}")
string(REPLACE "<close>" "]" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
