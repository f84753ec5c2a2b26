# Hostile file names imported, renamed, exported and purged, every byte compared.
list(APPEND TEST_SOURCES tst_hostilenames.cpp)
list(APPEND TEST_CLASSES TestHostileNames)
