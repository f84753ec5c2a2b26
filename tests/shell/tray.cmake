# The frame's tray icon and the importer window with its drops.
list(APPEND TEST_SOURCES tst_tray.cpp)
list(APPEND TEST_CLASSES TestTrayIcon TestImportWindow)
