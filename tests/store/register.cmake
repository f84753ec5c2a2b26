# The library register, the library commands (AddLibrary, new, open, close) and frmLib.
list(APPEND TEST_SOURCES tst_register.cpp tst_librarycommands.cpp)
list(APPEND TEST_CLASSES TestLibraryRegister TestLibraryCommands TestFrmLib)
