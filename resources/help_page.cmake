# Build step: fills the version into the help document's source. Run as
#   cmake -DSOURCE=help.html.in -DTARGET=help.html -DZELVIK_VERSION=1.2.3 -P help_page.cmake
# The page is written to TARGET.part first and renamed, so a stopped build leaves no half page.
configure_file(${SOURCE} ${TARGET}.part @ONLY)
file(RENAME ${TARGET}.part ${TARGET})
