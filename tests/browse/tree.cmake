# The library tree: AddRootNode's two passes, reporting and repairing, FreshTv, renaming in place
# and the choice of the tree's context menu.
list(APPEND TEST_SOURCES tst_librarytree.cpp)
list(APPEND TEST_CLASSES TestLibraryTree)
