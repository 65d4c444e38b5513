# Packages made by CPack: a .tar.gz of the whole installation, and Debian
# packages split as Debian splits a library: libvxlib-dev with the archive,
# headers, CMake and pkg-config files and section 3 pages, and vxlib-tools
# with the two programs and their section 1 pages.  A cross build names the
# target's Debian architecture in its toolchain file (VXLIB_DEBIAN_ARCH).
if(NOT VXLIB_DEBIAN_ARCH)
  execute_process(COMMAND dpkg --print-architecture
    OUTPUT_VARIABLE VXLIB_DEBIAN_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()

# Each Debian package carries its copyright and changelog in its own
# documentation folder; only the packages install them.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${PROJECT_BINARY_DIR}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
add_custom_target(debian-changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libvxlib-dev)
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME vxlib-tools)
foreach(component dev tools)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
    RENAME copyright COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

set(CPACK_PACKAGE_NAME vxlib)
set(CPACK_PACKAGE_VENDOR "the vxlib authors")
set(CPACK_PACKAGE_CONTACT "vxlib authors <maintainers@vxlib.invalid>")
set(CPACK_PACKAGE_FILE_NAME vxlib-${PROJECT_VERSION}-${VXLIB_DEBIAN_ARCH})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL dev tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VXLIB_DEBIAN_ARCH})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vxlib.invalid/")
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DESCRIPTION "text I/O primitives and interval timers for byte-exact test programs
vxlib is a static C library whose programs read integers, bytes and
floats from standard input and write them to standard output in fixed
texts, with wall-clock interval timers reported on standard error at
exit, so that their output can be compared byte for byte.
.
This package has the archive, its headers, CMake and pkg-config files,
and the manual pages.")
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "floatcalc and condcalc, programs built on vxlib
floatcalc exercises single-precision arithmetic bit for bit, and condcalc
evaluates a fixed chain of integer conditions.  Both are built on vxlib
and write the same bytes on every architecture.")
# Debian's programs link the C library dynamically; the packaged builds do.
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "libc6 (>= 2.34)")
if(TARGET vxcheck)
  string(REPLACE "floatcalc and condcalc, programs built on vxlib\n"
    "vxcheck, floatcalc and condcalc, programs of vxlib
vxcheck builds a suite of test programs against a target's vxlib, runs
them natively or under qemu, and checks their output and exit status
byte for byte, with JSON and JUnit results.
.
" CPACK_COMPONENT_TOOLS_DESCRIPTION "${CPACK_COMPONENT_TOOLS_DESCRIPTION}")
  # With the C++ runtime linked in, vxcheck needs the C library of 2.36.
  # It builds with a C compiler, finds installed libraries with pkg-config,
  # and runs other architectures under qemu.
  set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "libc6 (>= 2.36)")
  set(CPACK_DEBIAN_TOOLS_PACKAGE_RECOMMENDS "gcc, pkg-config")
  set(CPACK_DEBIAN_TOOLS_PACKAGE_SUGGESTS "qemu-user")
endif()
include(CPack)
