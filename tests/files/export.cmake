# Export of files, notes and collections to folders, and its commands in the main window.
list(APPEND TEST_SOURCES tst_exporter.cpp tst_exportcommands.cpp)
list(APPEND TEST_CLASSES TestExporter TestExportCommands)
