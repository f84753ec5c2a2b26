# The tree and the list on libraries of any history (link order, planner statistics).
list(APPEND TEST_SOURCES tst_libraryorder.cpp)
list(APPEND TEST_CLASSES TestLibraryOrder)
