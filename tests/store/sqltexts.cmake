list(APPEND TEST_SOURCES tst_sqltexts.cpp)
list(APPEND TEST_CLASSES TestSqlTexts)
