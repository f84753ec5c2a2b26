list(APPEND TEST_SOURCES tst_jetsql.cpp)
list(APPEND TEST_CLASSES TestJetSql)
