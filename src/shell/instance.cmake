# One running program per user (local socket), the paths given on the command line, and
# keyboard access (menu mnemonics, accessible names).
target_sources(zelvik_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SingleInstance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GivenPaths.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Mnemonics.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeyboardSetup.cpp
)
target_link_libraries(zelvik_ui PUBLIC Qt6::Network)
