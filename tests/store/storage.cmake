list(APPEND TEST_SOURCES tst_template.cpp tst_storage.cpp tst_compactfaults.cpp)
list(APPEND TEST_CLASSES TestTemplate TestBinaryStream TestCompact TestCompactFaults)
