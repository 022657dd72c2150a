# The Debian package of the whole system: `make package` builds it from what
# `cmake --install` puts under the prefix (programs, control libraries, the
# Designer plugin, headers, schema scripts, desktop entries, manual pages).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME drycleaning-counter)
set(CPACK_PACKAGE_VENDOR "The dry-cleaning counter system developers")
set(CPACK_PACKAGE_CONTACT "Counter system developers <developers@drycleaning-counter.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "counter station, label printer and control libraries of a dry-cleaning shop")
set(CPACK_PACKAGE_DESCRIPTION
"The counter system of a dry-cleaning shop. The station (Client) is a
full-screen, right-to-left Persian window in which the clerk finds an order
by number, scanned label, intake date or readiness, marks garments done or
returned and queues the ready notice; tagprinter prints an order's cover
label and tagprinternum designs it. The package also holds the shop's
control libraries with their Qt Designer plugin and headers, the schema
scripts of the shop database, and the tools shopdb, regtool, plisttool and
controlhost.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# Fonts and SQL drivers are loaded at run time, so no linker dependency names
# them: the Persian display face, the SQLite and PostgreSQL drivers, CUPS.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, fonts-farsiweb, fonts-noto-core, cups-client")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libqt6sql6-odbc, tdsodbc, postgresql, cups, qt6-tools-dev-tools")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/triggers)
set(CPACK_SOURCE_IGNORE_FILES "/build.*/;/\\\\.git/;/\\\\.run/")
include(CPack)
