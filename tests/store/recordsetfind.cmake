list(APPEND TEST_SOURCES tst_recordsetfind.cpp)
list(APPEND TEST_CLASSES TestRecordsetFind)
