# Packages made by CPack: a .tar.gz of the whole installation, and Debian
# packages split as Debian splits a library: libvxlib-dev with the archive,
# headers, CMake and pkg-config files, section 3 pages, and the guide for
# generated code with the examples, and vxlib-tools with the two programs
# and their section 1 pages.  A cross build names the
# target's Debian architecture in its toolchain file (VXLIB_DEBIAN_ARCH).
if(NOT VXLIB_DEBIAN_ARCH)
  execute_process(COMMAND dpkg --print-architecture
    OUTPUT_VARIABLE VXLIB_DEBIAN_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()

# The changelog's newest entry is the release being packaged.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog changelog_head LIMIT_COUNT 1)
string(REGEX MATCH "^vxlib \\(([^)]*)\\)" changelog_entry "${changelog_head}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog begins \"${changelog_head}\": expected version ${PROJECT_VERSION}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)

# Each Debian package carries its copyright and changelog in its own
# documentation folder; only the packages install the changelog, and the
# library's copyright is installed with its guide (cmake/vxlib_install.cmake).
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${PROJECT_BINARY_DIR}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
add_custom_target(debian-changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libvxlib-dev)
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME vxlib-tools)
# A cross build's toolchain file names the target's C library package
# (libc6.1 on some targets).
if(NOT VXLIB_LIBC_PACKAGE)
  set(VXLIB_LIBC_PACKAGE libc6)
endif()
include(${PROJECT_SOURCE_DIR}/cmake/vxlib_cross_package.cmake)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_TOOLS_PACKAGE_NAME}
  RENAME copyright COMPONENT tools EXCLUDE_FROM_ALL)
foreach(component dev tools cross)
  string(TOUPPER ${component} upper)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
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
set(CPACK_COMPONENTS_ALL dev tools cross)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VXLIB_DEBIAN_ARCH})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vxlib.invalid/")
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# The archive is linked by the C compiler driver against the C library.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libc6-dev | libc-dev")
set(CPACK_COMPONENT_DEV_DESCRIPTION "text I/O primitives and interval timers for byte-exact test programs
vxlib is a static C library whose programs read integers, bytes and
floats from standard input and write them to standard output in fixed
texts, with wall-clock interval timers reported on standard error at
exit, so that their output can be compared byte for byte.
.
This package has the archive, its headers, CMake and pkg-config files,
the manual pages, and the guide for code generators with its examples.")
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(vxlib_programs_text "floatcalc exercises single-precision arithmetic bit for bit, and condcalc
evaluates a fixed chain of integer conditions.  Both are built on vxlib
and write the same bytes on every architecture.")
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "floatcalc and condcalc, programs built on vxlib
${vxlib_programs_text}")
# Each package's description starts with its own synopsis; with no
# project-wide summary CPack puts none before it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
# The -dev packages of several architectures install side by side: every
# file outside lib/<triplet> is the same on all of them.  The cross
# package serves a build machine of any architecture (Multi-Arch: foreign).
# CPack has no variable for the field, so the made packages are given it
# afterwards.
set(CPACK_VXLIB_MULTI_ARCH_SAME ${CPACK_DEBIAN_DEV_PACKAGE_NAME})
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/vxlib_deb_multiarch.cmake)
# Debian's programs link the C library dynamically; the packaged builds do.
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "${VXLIB_LIBC_PACKAGE} (>= 2.34)")
if(TARGET vxcheck)
  # vxcheck is a tool of the build machine: only the host's package has it.
  set(CPACK_COMPONENT_TOOLS_DESCRIPTION "vxcheck, floatcalc and condcalc, programs of vxlib
vxcheck builds a suite of test programs against a target's vxlib, runs
them natively or under qemu, and checks their output and exit status
byte for byte, with JSON and JUnit results.
.
${vxlib_programs_text}")
  # With the C++ runtime linked in, vxcheck needs the C library of 2.36.
  # It builds with a C compiler, finds installed libraries with pkg-config,
  # and runs other architectures under qemu.
  set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "${VXLIB_LIBC_PACKAGE} (>= 2.36)")
  set(CPACK_DEBIAN_TOOLS_PACKAGE_RECOMMENDS "gcc, pkg-config")
  set(CPACK_DEBIAN_TOOLS_PACKAGE_SUGGESTS "qemu-user")
endif()
include(CPack)
