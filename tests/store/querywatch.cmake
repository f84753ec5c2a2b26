list(APPEND TEST_SOURCES tst_querywatch.cpp)
list(APPEND TEST_CLASSES TestQueryWatch)
