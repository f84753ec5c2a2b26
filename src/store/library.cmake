# The record helpers of myDB with the naming of keys and stored copies, the library register and
# the library maintenance (core), the library commands, the library dialog frmLib and the library
# properties dialog frmLibPro (ui).
target_sources(zelvik_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/LibraryChecker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LibraryMaintenance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LibraryRegister.cpp
    ${CMAKE_CURRENT_LIST_DIR}/myDB.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Naming.cpp
)
target_sources(zelvik_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/LibraryCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmLib.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmLibCheck.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmLibPro.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MaintenanceSetup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LibraryCheckSetup.cpp
)
