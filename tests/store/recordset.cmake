list(APPEND TEST_SOURCES SeedLibrary.cpp tst_recordset.cpp)
list(APPEND TEST_CLASSES TestRecordset)
