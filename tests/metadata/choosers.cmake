# The column chooser and the summary field chooser.
list(APPEND TEST_SOURCES tst_choosers.cpp)
list(APPEND TEST_CLASSES TestColumnChooser TestSummaryChooser)
