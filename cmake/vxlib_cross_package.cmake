# The cross package libvxlib-dev-<arch>-cross: the development files in
# Debian's layout for cross compilers (that of libc6-dev-<arch>-cross),
# under /usr/<GNU type>, where the target's <GNU type>-gcc finds headers
# and libraries by itself.  It holds no manual pages or guide, which
# libvxlib-dev has, so the two install side by side.  Only CPack installs it.
include(${PROJECT_SOURCE_DIR}/cmake/vxlib_targets.cmake)
vxlib_target_facts(${VXLIB_DEBIAN_ARCH})
set(VXLIB_CROSS_DIR ${vxlib_gnu_type})
set(CPACK_DEBIAN_CROSS_PACKAGE_NAME libvxlib-dev-${VXLIB_DEBIAN_ARCH}-cross)

install(TARGETS vxlib EXPORT vxlib-cross-targets
  ARCHIVE DESTINATION ${VXLIB_CROSS_DIR}/lib COMPONENT cross EXCLUDE_FROM_ALL
  PUBLIC_HEADER DESTINATION ${VXLIB_CROSS_DIR}/include COMPONENT cross EXCLUDE_FROM_ALL
  INCLUDES DESTINATION ${VXLIB_CROSS_DIR}/include)
install(EXPORT vxlib-cross-targets
  NAMESPACE vxlib::
  FILE vxlib-targets.cmake
  DESTINATION ${VXLIB_CROSS_DIR}/lib/cmake/vxlib
  COMPONENT cross EXCLUDE_FROM_ALL)
install(FILES
  ${PROJECT_SOURCE_DIR}/cmake/vxlib-config.cmake
  ${PROJECT_BINARY_DIR}/vxlib-config-version.cmake
  DESTINATION ${VXLIB_CROSS_DIR}/lib/cmake/vxlib
  COMPONENT cross EXCLUDE_FROM_ALL)

# The pkg-config file finds its prefix, /usr/<GNU type>, from its own place.
function(vxlib_cross_pc_file file)
  set(VXLIB_PC_PREFIX "\${pcfiledir}/../..")
  set(VXLIB_PC_LIBDIR "\${prefix}/lib")
  set(VXLIB_PC_INCLUDEDIR "\${prefix}/include")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/vxlib.pc.in ${file} @ONLY)
endfunction()
vxlib_cross_pc_file(${PROJECT_BINARY_DIR}/cross/vxlib.pc)
install(FILES ${PROJECT_BINARY_DIR}/cross/vxlib.pc DESTINATION ${VXLIB_CROSS_DIR}/lib/pkgconfig
  COMPONENT cross EXCLUDE_FROM_ALL)

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_CROSS_PACKAGE_NAME}
  RENAME copyright COMPONENT cross EXCLUDE_FROM_ALL)

# Lintian holds a foreign archive in an "all" package, and /usr/<GNU type>,
# against a package that is not a cross package; Debian's cross packages
# (libc6-dev-<arch>-cross) tell it so, for these very files, and so does
# this one.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/cross/lintian-overrides CONTENT [[
# The target's archive in Debian's layout for cross compilers.
@CPACK_DEBIAN_CROSS_PACKAGE_NAME@: arch-independent-package-contains-binary-or-object [usr/@VXLIB_CROSS_DIR@/lib/libvxlib.a]
@CPACK_DEBIAN_CROSS_PACKAGE_NAME@: non-standard-dir-in-usr [usr/@VXLIB_CROSS_DIR@/]
]] @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/cross/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${CPACK_DEBIAN_CROSS_PACKAGE_NAME}
  COMPONENT cross EXCLUDE_FROM_ALL)

# As Debian's cross packages: one package for every build machine, which
# the target's cross C library serves.
set(CPACK_DEBIAN_CROSS_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_CROSS_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_CROSS_PACKAGE_DEPENDS "${VXLIB_LIBC_PACKAGE}-dev-${VXLIB_DEBIAN_ARCH}-cross")
set(CPACK_VXLIB_MULTI_ARCH_FOREIGN ${CPACK_DEBIAN_CROSS_PACKAGE_NAME})
set(CPACK_COMPONENT_CROSS_DESCRIPTION "vxlib for cross-compiling to ${VXLIB_DEBIAN_ARCH}
vxlib is a static C library whose programs read integers, bytes and
floats from standard input and write them to standard output in fixed
texts, with wall-clock interval timers reported on standard error at
exit, so that their output can be compared byte for byte.
.
This package has the archive for ${VXLIB_DEBIAN_ARCH}, its headers, CMake and
pkg-config files under /usr/${VXLIB_CROSS_DIR}, where the cross compiler
${VXLIB_CROSS_DIR}-gcc finds them without -I or -L.  The manual pages and
the guide for code generators are in libvxlib-dev.")
