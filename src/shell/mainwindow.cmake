# Start-up, the frame window with its tray icon, the importer, the splash and the main window frmMain (widgets, load and unload).
target_sources(zelvik_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Startup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainFrame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmImport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmSplash.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmMain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MenuLayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmMainLifecycle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PaneLayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewOptions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LayoutSetup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QueryBusy.cpp
)
