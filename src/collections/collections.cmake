# New collections and notes; the collection picker and the add, copy and move commands; copying
# between libraries (the core copier and its progress window); the duplicate finder (core search,
# its worker and the keeping; the window frmDuplicates).
target_sources(zelvik_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DuplicateFinder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DuplicateScan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GarbageCollector.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ItemCopier.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Purger.cpp
)
target_sources(zelvik_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CollectionCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CollectionsSetup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DuplicateKeeper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DuplicatesSetup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GarbageCommand.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GarbageSetup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlacementCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecycleBin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecycleBinSetup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmCopyToCol.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmDuplicates.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmSelGp.cpp
)
