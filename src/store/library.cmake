# The record helpers of myDB with the naming of keys and stored copies, the library register (core), the library commands and the library
# dialog frmLib (ui).
target_sources(zelvik_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/LibraryRegister.cpp
    ${CMAKE_CURRENT_LIST_DIR}/myDB.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Naming.cpp
)
target_sources(zelvik_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/LibraryCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmLib.cpp
)
