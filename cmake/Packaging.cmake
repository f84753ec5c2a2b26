# The Debian package: `cpack -G DEB` in a Release tree (tools/package-check builds and tries it).
# Its library dependencies come from dpkg-shlibdeps over the installed program, so they follow
# whatever Qt and SQLite the package was built against.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelvik)
set(CPACK_PACKAGE_VENDOR "Zelvik developers")
set(CPACK_PACKAGE_CONTACT "Zelvik developers <zelvik@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop document manager")
set(CPACK_PACKAGE_DESCRIPTION
    "Zelvik keeps files, notes and collections in libraries: a library is a database file with
a folder beside it that holds a stored copy of every imported file. Items are linked into
nested collections, described by summary fields and found by search, saved queries and a
filter over the list.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opening stored copies and folders with the desktop's applications goes through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# Qt's own platform for Wayland sessions; without it the program runs through XWayland.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")
include(CPack)
