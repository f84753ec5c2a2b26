# Update All: working copies written back into their blocks.
list(APPEND TEST_SOURCES tst_update.cpp)
list(APPEND TEST_CLASSES TestUpdate)
