# Installation: the program under libexec, a launcher in bin that runs it from the user's suite
# folder, the desktop entry, icons, AppStream metadata and the demo suite's seeds; and the .deb.
include(GNUInstallDirs)

set(OXNET_PACKAGE_NAME oxnet-sql-editor)
set(OXNET_APP_ID de.oxnet.SqlEditor)
set(OXNET_LIBEXEC_DIR ${CMAKE_INSTALL_LIBEXECDIR}/${OXNET_PACKAGE_NAME})
set(OXNET_DATA_DIR ${CMAKE_INSTALL_DATADIR}/${OXNET_PACKAGE_NAME})
set(linux_dir ${PROJECT_SOURCE_DIR}/resources/linux)

# The launcher finds the program and the data relative to itself, so any prefix works.
file(RELATIVE_PATH OXNET_BIN_TO_LIBEXEC /${CMAKE_INSTALL_BINDIR} /${OXNET_LIBEXEC_DIR})
file(RELATIVE_PATH OXNET_BIN_TO_DATA /${CMAKE_INSTALL_BINDIR} /${OXNET_DATA_DIR})
configure_file(${linux_dir}/oxnet-sql-editor.in ${PROJECT_BINARY_DIR}/install/${OXNET_PACKAGE_NAME} @ONLY)
configure_file(${linux_dir}/${OXNET_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/install/${OXNET_APP_ID}.metainfo.xml @ONLY)

install(TARGETS oxnet_sql_editor RUNTIME DESTINATION ${OXNET_LIBEXEC_DIR})
install(PROGRAMS ${PROJECT_BINARY_DIR}/install/${OXNET_PACKAGE_NAME} DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${linux_dir}/${OXNET_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/install/${OXNET_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${linux_dir}/${OXNET_APP_ID}.png RENAME ${OXNET_APP_ID}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)
install(FILES ${linux_dir}/${OXNET_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/demo/ADS.ini ${PROJECT_SOURCE_DIR}/demo/orvex.sql
              ${PROJECT_SOURCE_DIR}/demo/verkauf.sql
        DESTINATION ${OXNET_DATA_DIR}/demo)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${OXNET_PACKAGE_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${OXNET_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR OXNET)
set(CPACK_PACKAGE_CONTACT "OXNET <support@oxnet.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "SQL-Werkbank: benannte SQL-Befehle verwalten und ausführen")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so the shared-library scan cannot see them: the SQL drivers, Qt's German
# texts, the German dictionary, the fonts the window is designed in, and sqlite3 for the demo's seeds.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, libqt6sql6-odbc, qt6-translations-l10n, hunspell-de-de, fonts-liberation2, fonts-wine, sqlite3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsqliteodbc, odbc-postgresql")
include(CPack)
