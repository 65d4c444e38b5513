# Build for the Debian architecture VXLIB_ARCH (a cache variable, or the
# environment variable of that name) with Debian's compilers for it.  The
# key is one line of cmake/targets.txt; the GNU type, multiarch triplet and
# CPU come from dpkg-architecture.  A target other than the host's runs
# under qemu's user-mode emulator with that target's libraries, or, when its
# line says "native", on the host's kernel through its own dynamic loader.
if(NOT VXLIB_ARCH)
  set(VXLIB_ARCH "$ENV{VXLIB_ARCH}")
endif()
set(VXLIB_ARCH "${VXLIB_ARCH}" CACHE STRING "Debian architecture of the target")
# try_compile projects read this file again and need the key too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VXLIB_ARCH)

include(${CMAKE_CURRENT_LIST_DIR}/../vxlib_targets.cmake)
vxlib_target_facts("${VXLIB_ARCH}")
execute_process(COMMAND dpkg --print-architecture
  OUTPUT_VARIABLE vxlib_host_arch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

set(CMAKE_C_COMPILER ${vxlib_gnu_type}-gcc)
set(CMAKE_CXX_COMPILER ${vxlib_gnu_type}-g++)
string(JOIN " " vxlib_flags_text ${vxlib_flags})
set(CMAKE_C_FLAGS_INIT "${vxlib_flags_text}")
set(CMAKE_CXX_FLAGS_INIT "${vxlib_flags_text}")
set(CMAKE_LIBRARY_ARCHITECTURE ${vxlib_multiarch})
# GNUInstallDirs picks the multiarch folder only for a native build.
set(CMAKE_INSTALL_LIBDIR lib/${vxlib_multiarch} CACHE PATH "Object code libraries")
set(VXLIB_DEBIAN_ARCH ${VXLIB_ARCH})

if(NOT VXLIB_ARCH STREQUAL vxlib_host_arch)
  set(CMAKE_SYSTEM_NAME Linux)
  set(CMAKE_SYSTEM_PROCESSOR ${vxlib_gnu_cpu})
  set(CMAKE_FIND_ROOT_PATH /usr/${vxlib_gnu_type})
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
  if(vxlib_qemu STREQUAL "native")
    # The host's kernel runs the target's programs; the target's own
    # dynamic loader starts them with the target's libraries.
    file(GLOB vxlib_loader /usr/${vxlib_gnu_type}/lib/ld-linux*.so.*)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${vxlib_loader} --library-path /usr/${vxlib_gnu_type}/lib)
  else()
    set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/${vxlib_qemu} -L /usr/${vxlib_gnu_type})
  endif()
  # The C library's Debian package, which the packaged programs depend on
  # (libc6.1 on some targets): the cross package holding it is named
  # after it.
  file(GLOB vxlib_libc /usr/${vxlib_gnu_type}/lib/libc.so.*)
  execute_process(COMMAND dpkg-query -S ${vxlib_libc}
    OUTPUT_VARIABLE vxlib_libc_owner OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "-${VXLIB_ARCH}-cross:.*" "" VXLIB_LIBC_PACKAGE "${vxlib_libc_owner}")
  # Nothing links a shared library of the project's, so no RPATH is rewritten.
  set(CMAKE_BUILD_WITH_INSTALL_RPATH ON)
endif()
