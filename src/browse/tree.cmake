# The library tree: branches built from the library database, rebuilt, renamed in place.
target_sources(zelvik_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/LibraryTree.cpp
)
