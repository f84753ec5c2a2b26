list(APPEND TEST_SOURCES tst_template.cpp tst_storage.cpp)
list(APPEND TEST_CLASSES TestTemplate TestBinaryStream TestCompact)
