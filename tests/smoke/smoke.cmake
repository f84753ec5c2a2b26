# Runs ${ZELVIK} once as described in CMakeLists.txt; fails with its output unless it exits 0.
if(NOT ZELVIK OR NOT WORK)
    message(FATAL_ERROR "usage: cmake -DZELVIK=<binary> -DWORK=<folder> -P smoke.cmake")
endif()

string(RANDOM LENGTH 10 tag)
set(home "${WORK}/home-${tag}")
file(REMOVE_RECURSE "${home}")
file(MAKE_DIRECTORY "${home}/config" "${home}/data" "${home}/cache" "${home}/runtime")
file(CHMOD "${home}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env
        --unset=DISPLAY --unset=WAYLAND_DISPLAY
        "HOME=${home}"
        "XDG_CONFIG_HOME=${home}/config"
        "XDG_DATA_HOME=${home}/data"
        "XDG_CACHE_HOME=${home}/cache"
        "XDG_RUNTIME_DIR=${home}/runtime"
        "DBUS_SESSION_BUS_ADDRESS=unix:path=${home}/no-bus"
        QT_QPA_PLATFORM=offscreen
        ZELVIK_QUIT_AFTER_START=1
        "${ZELVIK}"
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    TIMEOUT 240)

file(REMOVE_RECURSE "${home}")
if(NOT rc STREQUAL "0")
    message(FATAL_ERROR "zelvik exited with '${rc}'\n--- stdout\n${out}\n--- stderr\n${err}")
endif()
message(STATUS "zelvik started offscreen and quit with exit code 0")
