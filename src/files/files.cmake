# Import of files and folder trees, opening stored files.
target_sources(zelvik_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Importer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImportLeftovers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImportMarker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImportRoom.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StoredCopyWriter.cpp
)
target_sources(zelvik_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FileCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilesSetup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OpenItem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmImportFiles.cpp
)
