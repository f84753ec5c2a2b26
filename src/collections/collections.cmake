# New collections and notes.
target_sources(zelvik_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CollectionCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CollectionsSetup.cpp
)
