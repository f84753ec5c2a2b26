# The library check: "Check Library ..." with a damaged library checked, repaired and checked
# again, its refusals, and its repairs under failures.
list(APPEND TEST_SOURCES tst_librarycheck.cpp)
list(APPEND TEST_CLASSES TestLibraryCheck)
