# Compaction, copy and export on a small file system that is full (mounts a tmpfs; skipped where
# that is not allowed).
list(APPEND TEST_SOURCES tst_diskfull.cpp)
list(APPEND TEST_CLASSES TestDiskFull)
