# New collections and notes.
list(APPEND TEST_SOURCES tst_newitems.cpp)
list(APPEND TEST_CLASSES TestNewItems)
