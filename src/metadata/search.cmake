# Search and saved queries.
target_sources(zelvik_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SearchCondition.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SearchCondition.h
)
target_sources(zelvik_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/frmSearch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmSearch.h
    ${CMAKE_CURRENT_LIST_DIR}/SearchCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SearchCommands.h
    ${CMAKE_CURRENT_LIST_DIR}/SearchSetup.cpp
)
