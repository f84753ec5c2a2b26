# How the import makes its copies durable, and the removal of what an interrupted one left.
list(APPEND TEST_SOURCES tst_importdurability.cpp)
list(APPEND TEST_CLASSES TestImportDurability)
