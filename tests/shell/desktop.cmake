# The desktop integration files: the menu entry, the AppStream metadata (also validated by
# appstreamcli) and the rendered icons agree with the program and with each other.
list(APPEND TEST_SOURCES tst_desktopfiles.cpp)
list(APPEND TEST_CLASSES TestDesktopFiles)
string(REPLACE ";" "," _icon_sizes "${ZELVIK_ICON_SIZES}")
set_source_files_properties(tst_desktopfiles.cpp PROPERTIES COMPILE_DEFINITIONS
    "ZELVIK_DESKTOP_ENTRY=\"${PROJECT_SOURCE_DIR}/resources/desktop/org.zelvik.Zelvik.desktop\";ZELVIK_METAINFO_FILE=\"${ZELVIK_METAINFO}\";ZELVIK_ICON_DIR=\"${ZELVIK_ICON_DIR}\";ZELVIK_ICON_SIZES=\"${_icon_sizes}\";ZELVIK_PROGRAM_NAME=\"$<TARGET_FILE_NAME:zelvik>\";ZELVIK_PROJECT_VERSION=\"${PROJECT_VERSION}\"")
cmake_language(DEFER CALL add_dependencies tst_shell zelvik_icons)

find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
    add_test(NAME desktop.AppStreamMetadata
        COMMAND ${APPSTREAMCLI} validate --no-net --explain ${ZELVIK_METAINFO})
else()
    add_test(NAME desktop.AppStreamMetadata
        COMMAND ${CMAKE_COMMAND} -E echo "appstreamcli is missing (Debian package appstream)")
    set_tests_properties(desktop.AppStreamMetadata PROPERTIES WILL_FAIL TRUE)
endif()
