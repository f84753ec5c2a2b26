# Import, stored copies and opening.
list(APPEND TEST_SOURCES tst_importer.cpp tst_importdialog.cpp tst_importfolder.cpp tst_openitem.cpp)
list(APPEND TEST_CLASSES TestImporter TestImportDialog TestImportFolder TestOpenItem)
