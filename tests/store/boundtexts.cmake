list(APPEND TEST_SOURCES tst_boundtexts.cpp)
list(APPEND TEST_CLASSES TestBoundTexts)
