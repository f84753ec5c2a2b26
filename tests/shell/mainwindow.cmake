# Start-up, the frame window, the splash and frmMain's load and unload with every setting.
list(APPEND TEST_SOURCES tst_mainwindow.cpp tst_mainsettings.cpp tst_menulayout.cpp)
list(APPEND TEST_CLASSES TestMainWindow TestMainSettings TestMenuLayout)
# Pane layout and view options: clamps, dividers, arrangements, bars, font, title.
list(APPEND TEST_SOURCES tst_panelayout.cpp)
list(APPEND TEST_CLASSES TestPaneLayout)
