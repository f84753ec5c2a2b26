# The paths an import is handed: their native bytes, and the folders an import must refuse.
target_sources(zelvik_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ImportPaths.cpp
)
