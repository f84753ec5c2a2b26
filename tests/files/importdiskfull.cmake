# The import on a small file system that fills up (mounts a tmpfs; skipped where that is not allowed).
list(APPEND TEST_SOURCES tst_importdiskfull.cpp)
list(APPEND TEST_CLASSES TestImportDiskFull)
