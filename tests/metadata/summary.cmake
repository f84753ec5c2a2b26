# The summary window, the note editor and the several-item writer.
list(APPEND TEST_SOURCES tst_summarywindow.cpp tst_noteeditor.cpp tst_summarywriter.cpp
    SummaryFixture.h)
list(APPEND TEST_CLASSES TestSummaryWindow TestNoteEditor TestSummaryWriter)
