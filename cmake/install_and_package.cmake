# Install: the stripped program in bin/, its manual pages in share/man/man1/ and
# share/man/pt_BR/man1/, and the licence
# (as the copyright file) and the changelog in share/doc/campofix/, below the prefix (and
# DESTDIR) given to cmake --install. Package: `cpack` in a release build tree
# makes a .deb whose Depends come from the shared libraries the program links.
include(GNUInstallDirs)

# Every install strips the program, not only `cmake --install --strip`; the debug
# information stays in the build tree.
install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")
install(TARGETS campofix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/doc/campofix.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The Portuguese page where man finds it for a pt_BR locale (man -L pt_BR campofix).
install(FILES ${PROJECT_BINARY_DIR}/doc/campofix.pt_BR.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/pt_BR/man1 RENAME campofix.1.gz)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The shape of the --json reports, for the programs that read them.
install(FILES ${PROJECT_SOURCE_DIR}/doc/campofix-report.schema.json
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME campofix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "campofix maintainers <maintainers@campofix.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "repair dBASE III PLUS tables whose fields carry duplicated names")
# The long description; CPack puts the summary above it and indents it.
set(CPACK_PACKAGE_DESCRIPTION
    "campofix works over the company directories firma<N> of a multi-company
business application. It takes a verified backup of each table whose
structure holds one field name twice, rebuilds the table with one field per
name, merges the values of the same-named fields and writes a run log, shown
at the end in a full-screen viewer. campofix --check reports what a repair
would do, changing nothing.")
include(CPack)
