# What `cmake --install` puts where, and the .deb CPack makes of it. The assets go to
# share/picturebook/assets, which the program finds next to its own bin/ folder, so an install
# moved elsewhere (a DESTDIR, another prefix) still runs.
include(GNUInstallDirs)
set(PB_APP_ID org.picturebook.picturebook)

install(TARGETS picturebook RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The plugins (video decoding, webcams and clips) load by name through the program's run path.
set_target_properties(picturebook PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}/picturebook")
foreach(plugin engine_video_ffmpeg device_capture)
    if(TARGET ${plugin})
        install(TARGETS ${plugin} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/picturebook)
    endif()
endforeach()
foreach(tool pb_book pb_targetc pb_detect)
    if(TARGET ${tool})
        install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/picturebook/assets)

install(FILES ${CMAKE_SOURCE_DIR}/dist/${PB_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_SOURCE_DIR}/dist/${PB_APP_ID}.metainfo.xml
               ${CMAKE_BINARY_DIR}/dist/${PB_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/${PB_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(page picturebook pb_book pb_targetc pb_detect)
    configure_file(${CMAKE_SOURCE_DIR}/dist/man/${page}.1 ${CMAKE_BINARY_DIR}/dist/man/${page}.1
                   @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/dist/man/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
if(PB_ICON_DIR)
    install(FILES ${PB_ICON_DIR}/picturebook.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${PB_APP_ID}.svg)
    foreach(size 32 48 64 128 256 512)
        install(FILES ${PB_ICON_DIR}/${size}x${size}/picturebook.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME ${PB_APP_ID}.png)
    endforeach()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME picturebook)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "picturebook developers <picturebook@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "companion of a printed children's picture book")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# NOTE: the libraries the programs link, as the system's own tool finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY picturebook)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

add_test(NAME InstallIntoDestdir
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/InstallIntoDestdir.sh ${CMAKE_BINARY_DIR})
set_tests_properties(InstallIntoDestdir PROPERTIES TIMEOUT 300)
