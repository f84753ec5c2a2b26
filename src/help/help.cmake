# The Help menu: help document, update history, about window.
target_sources(zelvik_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/HelpSetup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmHistory.cpp
)

# The help document: resources/help.html.in with the version filled in, placed beside the
# executable as help.html (and installed with the other data files). HTML because every desktop
# opens it and the build needs no further tool to make it.
set(ZELVIK_HELP_PAGE ${CMAKE_BINARY_DIR}/src/help.html)
add_custom_command(
    OUTPUT ${ZELVIK_HELP_PAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/src
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/resources/help.html.in
        -DTARGET=${ZELVIK_HELP_PAGE} -DZELVIK_VERSION=${PROJECT_VERSION}
        -P ${PROJECT_SOURCE_DIR}/resources/help_page.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/resources/help.html.in
        ${PROJECT_SOURCE_DIR}/resources/help_page.cmake
    COMMENT "Generating help document help.html"
    VERBATIM)
add_custom_target(zelvik_help ALL DEPENDS ${ZELVIK_HELP_PAGE})
install(FILES ${ZELVIK_HELP_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/zelvik)
