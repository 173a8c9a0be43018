# SPDX-License-Identifier: MIT
# What `cmake --install` puts in place, and the Debian package made from it with CPack:
# the libraries, the public headers, the tool and its manual page, a CMake package
# (find_package(quorvel CONFIG) -> quorvel::quorvel, on Linux also quorvel::platform) and the
# pkg-config files quorvel.pc (the library) and, on Linux, quorvel-platform.pc (the layer).
include(CMakePackageConfigHelpers)

set(QUORVEL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/quorvel)
set(QUORVEL_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(FILES include/quorvel.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES LICENSE README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The pages the README links to, beside it, so that its links work in the installed copy.
install(DIRECTORY docs DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(WIN32)
  install(TARGETS quorvel_lib EXPORT quorvelTargets
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${QUORVEL_MSVC_IMPORT_LIBRARY} DESTINATION ${CMAKE_INSTALL_LIBDIR})
else()
  install(TARGETS quorvel_lib quorvel_platform EXPORT quorvelTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES platform/include/quorvel_platform.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(FILES examples/label.qv DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvel/examples)
  install(DIRECTORY examples/mailing DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvel/examples)
  install(PROGRAMS scripts/demo DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvel)
endif()

install(EXPORT quorvelTargets NAMESPACE quorvel:: DESTINATION ${QUORVEL_CMAKE_DIR})
configure_package_config_file(cmake/quorvelConfig.cmake.in
  ${CMAKE_BINARY_DIR}/quorvelConfig.cmake INSTALL_DESTINATION ${QUORVEL_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/quorvelConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/quorvelConfig.cmake ${CMAKE_BINARY_DIR}/quorvelConfigVersion.cmake
        DESTINATION ${QUORVEL_CMAKE_DIR})

# The .pc file finds the prefix from its own place, so the installed tree can move (and
# `cmake --install --prefix` can choose it after configuring).
file(RELATIVE_PATH QUORVEL_PC_PREFIX_FROM_PCDIR /${QUORVEL_PKGCONFIG_DIR} /)
string(REGEX REPLACE "/$" "" QUORVEL_PC_PREFIX_FROM_PCDIR "${QUORVEL_PC_PREFIX_FROM_PCDIR}")
# quorvel.pc links the library alone (it loads the layer on first use); quorvel-platform.pc
# is for programs that call the layer themselves.
set(QUORVEL_PC_FILES quorvel)
if(NOT WIN32)
  list(APPEND QUORVEL_PC_FILES quorvel-platform)
endif()
foreach(pc IN LISTS QUORVEL_PC_FILES)
  configure_file(cmake/${pc}.pc.in ${CMAKE_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/${pc}.pc DESTINATION ${QUORVEL_PKGCONFIG_DIR})
endforeach()

# cpack -G DEB in the build folder: one package with everything above, installed under /usr.
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "The quorvel developers")
set(CPACK_PACKAGE_CONTACT "The quorvel developers <quorvel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Japan Post customer barcode and EAN-13 pictures as BMP files, text, shapes and bitmaps drawn at physical positions on a device context, and print job set-up, with a C interface, its Linux drawing layer over Cairo and CUPS, and the quorvel command-line tool.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
# The dependencies (Cairo, CUPS, fontconfig, the C++ runtime) from the binaries themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# The overlays ask for Japanese fixed-pitch faces; IPAGothic answers "MS Gothic".
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
