# Settings store, the Prompts implementation and the desktop layer.
target_sources(zelvik_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Prompts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Settings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Val.cpp
)
target_sources(zelvik_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/APIStuff.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QtDesktop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QtPrompts.cpp
)
