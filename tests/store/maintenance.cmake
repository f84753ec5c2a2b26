# Library maintenance: the properties dialog frmLibPro with compaction and restore, and the
# restore of a backup under failures.
list(APPEND TEST_SOURCES tst_libpro.cpp tst_restorefaults.cpp)
list(APPEND TEST_CLASSES TestLibraryProperties TestRestoreFaults)
