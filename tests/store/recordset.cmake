list(APPEND TEST_SOURCES tst_recordset.cpp)
list(APPEND TEST_CLASSES TestRecordset)
