# Installation under a prefix, laid out as the programs look for it (see
# src/platform/appdir.h): programs in bin, our libraries in lib/orvan, the
# picture bundle in share/orvan, the desktop entry and icons where the
# desktop finds them, the scheduled exchange's user units in lib/systemd/user.
#   cmake --install build --prefix /opt/orvan       (or: make install PREFIX=...)
#   make package                                    (a .deb of prefix /usr)
set(orvan_programs Orvan orvanctl vanoperator evidenceserver Repolt)
set(orvan_libraries Veritab Tarsel32 Zandor Kelvox)
foreach(t ${orvan_programs})
  set_target_properties(${t} PROPERTIES INSTALL_RPATH "\$ORIGIN/../${ORVAN_INSTALL_LIBDIR}")
endforeach()
foreach(t ${orvan_libraries})
  set_target_properties(${t} PROPERTIES INSTALL_RPATH "\$ORIGIN")
endforeach()

install(TARGETS ${orvan_programs} RUNTIME DESTINATION bin)
install(TARGETS ${orvan_libraries} LIBRARY DESTINATION ${ORVAN_INSTALL_LIBDIR})
install(FILES ${ORVAN_STAGE_DIR}/ZuDezuzu.rcc DESTINATION ${ORVAN_INSTALL_DATADIR})
# The blank database that restore and reorganise start from.
install(FILES ${ORVAN_STAGE_DIR}/BlankDb.bin DESTINATION ${ORVAN_INSTALL_DATADIR})
# The user guide beside the pictures, as in the application folder.
install(FILES ${ORVAN_STAGE_DIR}/Orvan.hlp DESTINATION ${ORVAN_INSTALL_DATADIR})
install(DIRECTORY ${ORVAN_STAGE_DIR}/Help DESTINATION ${ORVAN_INSTALL_DATADIR})

set(desktop ${CMAKE_SOURCE_DIR}/resources/desktop)
install(FILES ${desktop}/orvan.desktop DESTINATION share/applications)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${desktop}/orvan-${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME orvan.png)
endforeach()
install(FILES ${desktop}/orvan.svg DESTINATION share/icons/hicolor/scalable/apps)

# The service names orvanctl by its installed path, known only at install
# time (a package installs under another prefix than a configured build);
# each prefix gets its own copy, so installs into two prefixes at once do
# not mix.
install(CODE "
  set(ORVAN_BINDIR \"\${CMAKE_INSTALL_PREFIX}/bin\")
  string(MD5 unit_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(unit_dir \"${CMAKE_BINARY_DIR}/units/\${unit_dir}\")
  configure_file(\"${desktop}/orvan-exchange.service.in\" \"\${unit_dir}/orvan-exchange.service\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/user\" TYPE FILE
       FILES \"\${unit_dir}/orvan-exchange.service\" \"${desktop}/orvan-exchange.timer\")
")

# make package: a .deb for Debian 12. The libraries' own dependencies are
# found by dpkg-shlibdeps (ours in lib/orvan are private to the package);
# the SQLite driver of Qt is loaded as a plug-in, so it is named by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvan)
set(CPACK_PACKAGE_VENDOR "Orvan developers")
set(CPACK_PACKAGE_CONTACT "Orvan developers <orvan@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bulk bank transfers through a VAN operator")
set(CPACK_PACKAGE_DESCRIPTION "Orvan prepares fund-transfer and automatic-withdrawal batches, sends them
to the banks as fixed-width files through a VAN operator (a local mailbox,
SFTP or FTPS), receives the banks' results and statements, and keeps
withdrawal consents with their evidence. orvanctl runs the same operations
headless; a systemd user timer can run the exchange on schedule.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed as into /usr under a staging DESTDIR, so that the service names /usr/bin.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)  # the debugging information stays in the build
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${ORVAN_STAGE_DIR})
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, fonts-nanum, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "desktop-file-utils")
# The browser engine of the NACF status window runs its pages in a helper
# program, which no library dependency brings along.
if(ORVAN_WEB_STATUS)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libqt6webenginecore6-bin")
endif()
include(CPack)
