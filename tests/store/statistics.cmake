# Planner statistics renewed at the opening: missing, junk, stale, read-only, locked.
list(APPEND TEST_SOURCES tst_statistics.cpp)
list(APPEND TEST_CLASSES TestPlannerStatistics)
