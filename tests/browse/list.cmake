# Node selection, the item list, the summary pane and the navigation history.
list(APPEND TEST_SOURCES
    BrowseWindow.h
    tst_itemquery.cpp
    tst_nodeselection.cpp
    tst_itemlist.cpp
    tst_summarypane.cpp
    tst_history.cpp
    tst_querystop.cpp
    tst_idlelibrary.cpp
    tst_combiner.cpp
    tst_listrefresh.cpp
)
list(APPEND TEST_CLASSES TestItemQuery TestNodeSelection TestItemList TestSummaryPane TestHistory
    TestQueryStop TestIdleLibrary TestCombiner TestListRefresh)
