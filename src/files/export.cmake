# Export of files, notes and collections to folders; the summary pane's text to a file.
target_sources(zelvik_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ExportFiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Exporter.cpp
)
target_sources(zelvik_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ExportCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExportSetup.cpp
)
