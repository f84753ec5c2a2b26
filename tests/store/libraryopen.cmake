# Opening libraries that are damaged, locked, or whose temporary directory is missing or wrong.
list(APPEND TEST_SOURCES tst_libraryopen.cpp)
list(APPEND TEST_CLASSES TestLibraryOpen)
