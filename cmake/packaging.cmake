# The license and the changelog go where Debian keeps a package's papers, and CPack makes
# a Debian package from all the install rules: cmake --build <dir> --target package.

install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION share/doc/vimbo RENAME copyright)

# Debian keeps the changelog and the manual pages compressed, without a time stamp in them
# (gzip -9n), so that the same sources make the same package.
find_program(VIMBO_GZIP gzip REQUIRED)
set(papers ${CMAKE_BINARY_DIR}/papers)
file(MAKE_DIRECTORY ${papers})
set(VIMBO_PAPERS)
function(vimbo_gzipped source name destination)
  add_custom_command(OUTPUT ${papers}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${papers}/${name}
    COMMAND ${VIMBO_GZIP} -9nf ${papers}/${name}
    DEPENDS ${source} VERBATIM)
  install(FILES ${papers}/${name}.gz DESTINATION ${destination})
  set(VIMBO_PAPERS ${VIMBO_PAPERS} ${papers}/${name}.gz PARENT_SCOPE)
endfunction()
vimbo_gzipped(${CMAKE_SOURCE_DIR}/CHANGELOG.md changelog share/doc/vimbo)
vimbo_gzipped(${CMAKE_SOURCE_DIR}/docs/vimbo.1 vimbo.1 share/man/man1)
if(TARGET vimbo_sim)
  vimbo_gzipped(${CMAKE_SOURCE_DIR}/docs/vimbo_sim.1 vimbo_sim.1 share/man/man1)
  # The desktop menu's demo: the tool on the simulator in ~/vimbo-demo.
  install(PROGRAMS ${CMAKE_SOURCE_DIR}/app/vimbo-demo DESTINATION bin)
  vimbo_gzipped(${CMAKE_SOURCE_DIR}/docs/vimbo-demo.1 vimbo-demo.1 share/man/man1)
endif()
add_custom_target(vimbo-papers ALL DEPENDS ${VIMBO_PAPERS})
# The one lintian tag the package keeps, with the reason in the file.
install(FILES ${CMAKE_SOURCE_DIR}/cmake/vimbo.lintian-overrides DESTINATION share/lintian/overrides
        RENAME vimbo)

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_NAME vimbo)
set(CPACK_PACKAGE_VENDOR "the VIMBO project authors")
# Debian wants a name and an address to write to.
set(CPACK_PACKAGE_CONTACT "VIMBO project authors <vimbo@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service tool for the SMS controller board")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_PACKAGE_DESCRIPTION
    "A serial console in AT and PC command mode, EEPROM backups into .eep files and
their restore, and firmware updates for the SMS controller board, over a serial
port or a USB-serial converter. With a board simulator, the manual and command
examples.")
# The libraries the programs link (dpkg-shlibdeps) name most of what is needed; Qt's window
# system plugins are only recommended by Qt itself, and without them no window opens.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
# The log's Courier New look; "Read Infos" opens the manual through xdg-open, which every
# desktop has (as a recommendation it would bring some fifty packages to a bare machine).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xdg-utils)

include(CPack)

# The Debian package made from the same install rules: its files, its dependencies, its
# libraries found once unpacked, the build's version, what lintian says of it (scripts/deps.sh
# installs it) and, in a hardened build, that the programs are. A test of every build, the
# suite's or the release's alone (VIMBO_TESTS=OFF: ./test checks the release package so).
find_program(VIMBO_DPKG_DEB dpkg-deb)
find_program(VIMBO_LINTIAN lintian)
if(VIMBO_DPKG_DEB)
  enable_testing()
  add_test(NAME Package.DebianPackageFilesDependsLibrariesAndVersion
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DCPACK=${CMAKE_CPACK_COMMAND}
            -DVERSION=${PROJECT_VERSION} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
            -DMAN_PAGE=${VIMBO_CLI_MAN_PAGE} -DLINTIAN=${VIMBO_LINTIAN}
            -DHARDENED=${VIMBO_HARDENED}
            -P ${CMAKE_SOURCE_DIR}/tests/package_check.cmake)
endif()
