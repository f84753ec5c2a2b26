# One program per user and the paths handed to it; the second starts are the real binary.
list(APPEND TEST_SOURCES tst_singleinstance.cpp tst_keyboard.cpp)
list(APPEND TEST_CLASSES TestSingleInstance TestGivenPaths TestMnemonics TestKeyboardAccess)
set_source_files_properties(tst_singleinstance.cpp PROPERTIES
    COMPILE_DEFINITIONS "ZELVIK_BINARY=\"$<TARGET_FILE:zelvik>\"")
cmake_language(DEFER CALL add_dependencies tst_shell zelvik)
