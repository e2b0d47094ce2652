# Run by cmake --install: CMAKE_INSTALL_PREFIX is the prefix being installed to.
# A relative prefix is taken from the working folder, as the files themselves are.
if(NOT IS_ABSOLUTE "${CMAKE_INSTALL_PREFIX}")
    set(prefix "$ENV{PWD}/${CMAKE_INSTALL_PREFIX}")
else()
    set(prefix "${CMAKE_INSTALL_PREFIX}")
endif()
set(bindir "${prefix}/${VORLEK_BINDIR}")
set(dest "$ENV{DESTDIR}${bindir}")

# A user installing into a prefix of their own gets a portable install: the
# list beside the program. A package (staged under DESTDIR) or an install by
# root leaves it out, and each user's list is made in their own data folder.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_QUIET)
if(NOT "$ENV{DESTDIR}" STREQUAL "" OR uid STREQUAL "0")
    message(STATUS "Leaving out the channel list beside the program: each user gets one of their own")
elseif(EXISTS "${dest}/VorlekII.mdb")
    # It holds the user's channel list.
    message(STATUS "Keeping: ${dest}/VorlekII.mdb")
else()
    message(STATUS "Installing: ${dest}/VorlekII.mdb")
    file(COPY_FILE "${VORLEK_PRISTINE_DATABASE}" "${dest}/VorlekII.mdb")
endif()

# Exec= quoting as desktop entries want it: inside double quotes, \ " ` $ take a
# backslash; then the value itself doubles every backslash, and % is doubled.
set(exec "${bindir}/vorlek")
if(exec MATCHES "[^A-Za-z0-9_./+-]")
    string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" exec "${exec}")
    set(exec "\"${exec}\"")
    string(REPLACE "\\" "\\\\" exec "${exec}")
endif()
string(REPLACE "%" "%%" exec "${exec}")

set(apps "$ENV{DESTDIR}${prefix}/${VORLEK_APPSDIR}")
# Earlier installs named the entry vorlek.desktop: one entry in the menu, not two.
if(EXISTS "${apps}/vorlek.desktop")
    file(READ "${apps}/vorlek.desktop" old_entry)
    if(old_entry MATCHES "\nName=Digital Vorlek\n")
        message(STATUS "Removing the earlier entry: ${apps}/vorlek.desktop")
        file(REMOVE "${apps}/vorlek.desktop")
    endif()
endif()
set(entry "${apps}/${VORLEK_APP_ID}.desktop")
message(STATUS "Installing: ${entry}")
file(WRITE "${entry}" "[Desktop Entry]
Type=Application
Name=Digital Vorlek
GenericName=Satellite Meter Channel Editor
GenericName[tr]=Uydu Ölçü Aleti Kanal Düzenleyici
Comment=Edit the channel list of the satellite finder meter and upload it to the meter
Comment[tr]=Uydu bulucu ölçü aletinin kanal listesini düzenleyin ve alete yükleyin
Icon=${VORLEK_APP_ID}
Exec=${exec} %f
MimeType=application/vnd.ms-access;application/x-msaccess;
Terminal=false
Categories=Utility;Electronics;
Keywords=satellite;meter;transponder;channel;uydu;
")
