list(APPEND TEST_SOURCES tst_val.cpp)
list(APPEND TEST_CLASSES TestVal)
