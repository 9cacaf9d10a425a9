# What `cmake --install` and the Debian package (`cmake --build BUILD --target package`) carry
# besides the programs, which their own folders install: the browser's pictures, and the
# development server with its demo catalogue and the katalog-devserver launcher.
include(GNUInstallDirs)

list(TRANSFORM KATALOG_PICTURES PREPEND data/pictures/ OUTPUT_VARIABLE pictures)
install(FILES ${pictures} DESTINATION ${CMAKE_INSTALL_DATADIR}/katalog/pictures)

install(DIRECTORY devserver/ DESTINATION ${CMAKE_INSTALL_DATADIR}/katalog/devserver
        PATTERN tests EXCLUDE
        PATTERN __pycache__ EXCLUDE
        PATTERN "*.pyc" EXCLUDE
        PATTERN "*.sqlite" EXCLUDE
        PATTERN testfixture.py EXCLUDE
        PATTERN make_pictures.py EXCLUDE
        PATTERN katalog-devserver EXCLUDE)
install(PROGRAMS devserver/katalog-devserver DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME katalog)
set(CPACK_PACKAGE_VENDOR "katalog")
set(CPACK_PACKAGE_CONTACT "katalog developers <katalog@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Cataloguing and searching client for library staff")
set(CPACK_PACKAGE_DESCRIPTION
    "katalog browses, searches and edits the MARC 21 records of a library catalogue server. The package also holds katalog-tool, the command-line companion for administrators, katalog-viewer, and katalog-devserver, a development catalogue server with a demo catalogue.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The shared libraries the programs link give the rest of Depends (dpkg-shlibdeps). Besides them:
# python3 runs the development server and openssl makes its HTTPS certificate; the window-system
# plugins of Qt are only recommended by its libraries, and the windows need them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3, openssl, qt6-qpa-plugins")
# The window system's own texts in Polish.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
