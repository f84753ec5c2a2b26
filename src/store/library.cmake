# The library register (core) and the library commands with the library dialog frmLib (ui).
target_sources(zelvik_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/LibraryRegister.cpp
)
target_sources(zelvik_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/LibraryCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmLib.cpp
)
