# Installation on a store server and the Debian package built from it (scripts/package).
# What is installed: the three programs on PATH, the delivered report definitions, the
# systemd units (the timer not enabled), the cron line as an example, and the documents.
# The embedded store's schema is built into the programs and needs no file.
include(GNUInstallDirs)

# An install builds only what it installs (scripts/package builds those targets first),
# not the tests and benchmarks of "all".
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(ZURIDIRAD_DOKUMENTER ${CMAKE_INSTALL_DATAROOTDIR}/doc/zuridirad)
install(TARGETS zuridirad finansrapport cdstool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${SIRKO_DEFINISJONSMAPPE}/FINANSRAPPORT.CDS
              ${SIRKO_DEFINISJONSMAPPE}/FINANSRAPPORTKOLONNE.CDS
              ${SIRKO_DEFINISJONSMAPPE}/FINANSRAPPORTSQL.CDS
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/zuridirad/definitions)
install(FILES contrib/systemd/zuridirad.service contrib/systemd/zuridirad.timer
        DESTINATION lib/systemd/system)
install(FILES contrib/cron/zuridirad DESTINATION ${ZURIDIRAD_DOKUMENTER}/examples/cron.d)
install(FILES README.md docs/posteringsfilen.md DESTINATION ${ZURIDIRAD_DOKUMENTER})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zuridirad)
set(CPACK_PACKAGE_VENDOR "Sirko")
set(CPACK_PACKAGE_CONTACT "Sirko drift <drift@sirko.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Nightly posting settlement of a store's back office")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Nightly posting settlement of a store's back office\n"
    " zuridirad turns each store day into a posting settlement, approves it when it\n"
    " balances and exports it as an XML posting file with a PDF posting report.\n"
    " Started nightly by the systemd timer zuridirad.timer (not enabled on install).")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# adduser for the account of the nightly run; sqlite3 for the installer's settings.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "sqlite3")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/debian/postinst
    ${CMAKE_SOURCE_DIR}/packaging/debian/prerm
    ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
include(CPack)
