# Desktop integration: the menu entry, the AppStream metadata and the icon in the hicolor theme,
# installed in their freedesktop places. The PNG sizes are rendered from the one SVG at build
# time, so they never drift from it.
set(ZELVIK_APP_ID org.zelvik.Zelvik)
set(_desktop_dir ${CMAKE_CURRENT_LIST_DIR})
set(_icon_svg ${_desktop_dir}/icons/zelvik.svg)
set(ZELVIK_ICON_SIZES 16 24 32 48 64 128 256 CACHE INTERNAL "PNG icon sizes")
set(ZELVIK_ICON_DIR ${CMAKE_BINARY_DIR}/resources/icons CACHE INTERNAL "rendered icons")

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(_pngs)
foreach(size ${ZELVIK_ICON_SIZES})
    set(png ${ZELVIK_ICON_DIR}/${size}x${size}/zelvik.png)
    add_custom_command(
        OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ZELVIK_ICON_DIR}/${size}x${size}
        COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png}.part ${_icon_svg}
        COMMAND ${CMAKE_COMMAND} -E rename ${png}.part ${png}
        DEPENDS ${_icon_svg}
        COMMENT "Rendering the ${size}x${size} icon"
        VERBATIM)
    list(APPEND _pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(zelvik_icons ALL DEPENDS ${_pngs})
install(FILES ${_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(ZELVIK_METAINFO ${CMAKE_BINARY_DIR}/resources/${ZELVIK_APP_ID}.metainfo.xml
    CACHE INTERNAL "configured AppStream metadata")
configure_file(${_desktop_dir}/${ZELVIK_APP_ID}.metainfo.xml ${ZELVIK_METAINFO} @ONLY)
install(FILES ${ZELVIK_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_desktop_dir}/${ZELVIK_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
