list(APPEND TEST_SOURCES tst_connection.cpp)
list(APPEND TEST_CLASSES TestConnection)
