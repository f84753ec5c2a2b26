# New collections and notes; the collection picker with add, copy and move; copying between
# collections and libraries; the duplicate finder.
list(APPEND TEST_SOURCES tst_newitems.cpp tst_itemcopier.cpp tst_placement.cpp tst_garbage.cpp
    tst_purger.cpp tst_recyclebin.cpp tst_duplicates.cpp)
list(APPEND TEST_CLASSES TestNewItems TestItemCopier TestPlacement TestGarbage TestPurger
    TestRecycleBin TestDuplicates)
