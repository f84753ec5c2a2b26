# New collections and notes; copying between collections and libraries.
list(APPEND TEST_SOURCES tst_newitems.cpp tst_itemcopier.cpp)
list(APPEND TEST_CLASSES TestNewItems TestItemCopier)
