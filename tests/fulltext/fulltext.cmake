# The content index: extraction, the Content() condition, background indexing, the window's part.
list(APPEND TEST_SOURCES FullTextFixtures.cpp tst_textextractor.cpp tst_contentsearch.cpp
    tst_indexer.cpp)
list(APPEND TEST_CLASSES TestTextExtractor TestContentSearch TestIndexer)
list(APPEND TEST_LIBS PkgConfig::LIBZIP)
