# Damaged and foreign files opened as libraries, through the menu and at start-up.
list(APPEND TEST_SOURCES tst_damagedlibraries.cpp)
list(APPEND TEST_CLASSES TestDamagedLibraries)
