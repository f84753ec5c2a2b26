# Content index and search by content.
target_sources(zelvik_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FullTextIndex.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FullTextIndex.h
    ${CMAKE_CURRENT_LIST_DIR}/FullTextIndexer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FullTextIndexer.h
    ${CMAKE_CURRENT_LIST_DIR}/LibraryIndexer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LibraryIndexer.h
    ${CMAKE_CURRENT_LIST_DIR}/TextExtractor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextExtractor.h
)
target_sources(zelvik_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FullTextSetup.cpp
)
