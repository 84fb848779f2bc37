# Installation on a store server and the Debian package built from it (scripts/package).
# What is installed: the three programs on PATH, the delivered report definitions, the
# systemd units (the timer not enabled), the cron line as an example, the documents and
# the manual pages.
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

# Manual pages made from each program's own --help and --version, so they cannot drift
# from the program; docs/man/<program>.h2m adds the name line, environment and files.
find_program(SIRKO_HELP2MAN help2man)
if(SIRKO_HELP2MAN)
  set(manualsider)
  foreach(program zuridirad finansrapport cdstool)
    set(side ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
    set(tillegg ${CMAKE_SOURCE_DIR}/docs/man/${program}.h2m)
    add_custom_command(OUTPUT ${side}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
              ${SIRKO_HELP2MAN} --locale=C.UTF-8 --no-info --section=1 --include=${tillegg}
              --output=${CMAKE_BINARY_DIR}/man/${program}.1 $<TARGET_FILE:${program}>
      COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/man/${program}.1
      DEPENDS ${program} ${tillegg}
      COMMENT "Manual page of ${program}")
    list(APPEND manualsider ${side})
  endforeach()
  add_custom_target(manualsider ALL DEPENDS ${manualsider})
  install(FILES ${manualsider} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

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
