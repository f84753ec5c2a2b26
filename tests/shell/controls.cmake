list(APPEND TEST_SOURCES tst_controlbasics.cpp tst_listview.cpp tst_listsort.cpp tst_treeview.cpp)
list(APPEND TEST_CLASSES TestImageList TestControlInput TestListView TestListSort TestTreeView)
