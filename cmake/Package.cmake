# The Debian package: `cpack -G DEB` in a build folder (scripts/package does it in Release).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kalvora)
set(CPACK_PACKAGE_VENDOR "Kalvora")
set(CPACK_PACKAGE_CONTACT "Kalvora developers <kalvora@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Radiotherapy fractionation planning")
set(CPACK_PACKAGE_DESCRIPTION "Kalvora computes the biologically effective dose of \
radiotherapy plans of up to eight courses, lays their fractions on a treatment calendar, keeps \
plans in a patient database (SQLite or PostgreSQL) and prints every document.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY kalvora)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
# The C and C++ run-time, the Qt 6 libraries with the platform plugins, both SQL drivers and
# the TIFF reader, the SQLite library the local file is also read through, the credential store,
# libcurl, and the application font.
set(KALVORA_DEB_DEPENDS
    "libc6"
    "libstdc++6"
    "libgcc-s1"
    "libqt6core6 (>= 6.4)"
    "libqt6gui6 (>= 6.4)"
    "libqt6widgets6 (>= 6.4)"
    "libqt6printsupport6 (>= 6.4)"
    "libqt6network6 (>= 6.4)"
    "libqt6sql6 (>= 6.4)"
    "libqt6sql6-sqlite"
    "libqt6sql6-psql"
    "libsqlite3-0"
    "qt6-qpa-plugins"
    "qt6-image-formats-plugins"
    "libqt6keychain1"
    "libcurl4"
    "fonts-liberation")
list(JOIN KALVORA_DEB_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
include(CPack)
