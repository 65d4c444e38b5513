# Installs the archive, its headers, and the CMake and pkg-config files
# that let a user's build find them.
install(TARGETS vxlib EXPORT vxlib-targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT vxlib-targets
  NAMESPACE vxlib::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/vxlib
  COMPONENT dev)

include(CMakePackageConfigHelpers)
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/vxlib-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_SOURCE_DIR}/cmake/vxlib-config.cmake
  ${PROJECT_BINARY_DIR}/vxlib-config-version.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/vxlib
  COMPONENT dev)

# With a relative library folder the prefix is found from the pkg-config
# file's own place, so that the installed tree can move; an absolute one
# is used as it stands.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(VXLIB_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(VXLIB_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  string(REGEX REPLACE "[^/]+" ".." up "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
  set(VXLIB_PC_PREFIX "\${pcfiledir}/${up}")
  set(VXLIB_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(VXLIB_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(VXLIB_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/vxlib.pc.in ${PROJECT_BINARY_DIR}/vxlib.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vxlib.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT dev)

# The guide for generated code and the examples go to the documentation
# folder of the Debian package that holds the library, where the pages say
# they are, beside the one copy of the licence.
set(VXLIB_DEV_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/libvxlib-dev)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${VXLIB_DEV_DOCDIR} RENAME copyright
  COMPONENT dev)
install(FILES ${PROJECT_SOURCE_DIR}/docs/calling-convention.md DESTINATION ${VXLIB_DEV_DOCDIR}
  COMPONENT dev)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples DESTINATION ${VXLIB_DEV_DOCDIR} COMPONENT dev)
