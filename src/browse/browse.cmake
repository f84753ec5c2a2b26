# Node selection, the item list, the summary pane and the navigation history.
target_sources(zelvik_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ItemFormat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ItemFormat.h
    ${CMAKE_CURRENT_LIST_DIR}/ItemQuery.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ItemQuery.h
    ${CMAKE_CURRENT_LIST_DIR}/ListChanges.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ListChanges.h
    ${CMAKE_CURRENT_LIST_DIR}/NavigationHistory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NavigationHistory.h
)
target_sources(zelvik_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BrowseSetup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Combiner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Combiner.h
    ${CMAKE_CURRENT_LIST_DIR}/CombiningSetup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilterBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilterBox.h
    ${CMAKE_CURRENT_LIST_DIR}/ItemList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ItemList.h
    ${CMAKE_CURRENT_LIST_DIR}/NodeSelection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NodeSelection.h
    ${CMAKE_CURRENT_LIST_DIR}/SummaryPane.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SummaryPane.h
)
