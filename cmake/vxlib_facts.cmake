# Writes vxlib-facts.sh into the build folder: what the scripts need to
# know of this build, as bash assignments they source, so that none of
# them reads a CMake file.  Arrays keep each word of a command apart.

function(vxlib_shell_words out)
  set(words)
  foreach(word IN LISTS ARGN)
    string(REPLACE "'" "'\\''" word "${word}")
    list(APPEND words "'${word}'")
  endforeach()
  string(JOIN " " text ${words})
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The package files CPack makes: one Debian package per component, and
# the archive of the whole installation.  They are named from the settings
# CPack itself reads, in a function's scope.
function(vxlib_package_files out)
  set(files)
  if(DEFINED CPACK_GENERATOR)
    include(${PROJECT_BINARY_DIR}/CPackConfig.cmake)
    set(version ${CPACK_PACKAGE_VERSION})
    if(CPACK_DEBIAN_PACKAGE_RELEASE)
      string(APPEND version -${CPACK_DEBIAN_PACKAGE_RELEASE})
    endif()
    foreach(component IN LISTS CPACK_COMPONENTS_ALL)
      string(TOUPPER ${component} upper)
      set(arch ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
      if(CPACK_DEBIAN_${upper}_PACKAGE_ARCHITECTURE)
        set(arch ${CPACK_DEBIAN_${upper}_PACKAGE_ARCHITECTURE})
      endif()
      list(APPEND files ${CPACK_DEBIAN_${upper}_PACKAGE_NAME}_${version}_${arch}.deb)
    endforeach()
    list(APPEND files ${CPACK_PACKAGE_FILE_NAME}.tar.gz)
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

if(VXLIB_ARCH)
  set(vxlib_key ${VXLIB_ARCH})
else()
  execute_process(COMMAND dpkg --print-architecture
    OUTPUT_VARIABLE vxlib_key OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
separate_arguments(vxlib_c_flags UNIX_COMMAND "${CMAKE_C_FLAGS}")
vxlib_package_files(vxlib_packages)

vxlib_shell_words(VXLIB_FACT_ARCH ${vxlib_key})
vxlib_shell_words(VXLIB_FACT_MULTIARCH ${CMAKE_LIBRARY_ARCHITECTURE})
vxlib_shell_words(VXLIB_FACT_LIBDIR ${CMAKE_INSTALL_LIBDIR})
vxlib_shell_words(VXLIB_FACT_CC ${CMAKE_C_COMPILER} ${vxlib_c_flags})
vxlib_shell_words(VXLIB_FACT_EMULATOR ${CMAKE_CROSSCOMPILING_EMULATOR})
vxlib_shell_words(VXLIB_FACT_TOOLCHAIN_FILE ${CMAKE_TOOLCHAIN_FILE})
vxlib_shell_words(VXLIB_FACT_VERSION ${PROJECT_VERSION})
vxlib_shell_words(VXLIB_FACT_PACKAGES ${vxlib_packages})
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/vxlib-facts.sh CONTENT [[
# Written by the configuration of this build; scripts source it.
# The target's Debian architecture, its multiarch triplet, the library
# folder under the prefix:
VXLIB_ARCH=@VXLIB_FACT_ARCH@
VXLIB_MULTIARCH=@VXLIB_FACT_MULTIARCH@
VXLIB_LIBDIR=@VXLIB_FACT_LIBDIR@
# The C compiler with this build's flags; the command that starts a
# program built here (empty when it runs on the host):
VXLIB_CC=(@VXLIB_FACT_CC@)
VXLIB_EMULATOR=(@VXLIB_FACT_EMULATOR@)
# The toolchain file (empty for the host's compilers), given VXLIB_ARCH:
VXLIB_TOOLCHAIN_FILE=@VXLIB_FACT_TOOLCHAIN_FILE@
VXLIB_VERSION=@VXLIB_FACT_VERSION@
# The files CPack makes in this folder:
VXLIB_PACKAGES=(@VXLIB_FACT_PACKAGES@)
]] @ONLY)
