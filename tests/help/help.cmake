# The Help menu: help document, update history, about window.
list(APPEND TEST_SOURCES tst_helpmenu.cpp)
list(APPEND TEST_CLASSES TestHelpMenu)
