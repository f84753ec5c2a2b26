# The column chooser and the summary field chooser.
target_sources(zelvik_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ChoosersSetup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FieldChooser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmCustomSummary.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmSelField.cpp
)
