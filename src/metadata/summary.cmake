# Summary editing and the note editor.
target_sources(zelvik_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SummaryWriter.cpp
)
target_sources(zelvik_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SummaryCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SummarySetup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmNewSummary.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmNote.cpp
)
