# Search: the condition text, the search dialog, saved queries.
list(APPEND TEST_SOURCES tst_searchcondition.cpp tst_search.cpp tst_savedqueries.cpp)
list(APPEND TEST_CLASSES TestSearchCondition TestSearch TestSavedQueries)
