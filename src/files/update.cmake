# Writing changed working copies back into the blocks that hold file content in the database.
target_sources(zelvik_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BlockUpdate.cpp
)
target_sources(zelvik_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/UpdateCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateSetup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmUpdate.cpp
)
