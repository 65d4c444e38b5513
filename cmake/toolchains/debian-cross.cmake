# Cross build with Debian's cross compiler for VXLIB_CROSS_TRIPLET; the
# programs and tests run under qemu's user-mode emulator VXLIB_QEMU, with
# the target's libraries from Debian's cross packages.  Included by each
# target's toolchain file after it has set those two and the processor.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${VXLIB_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VXLIB_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${VXLIB_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH /usr/${VXLIB_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/${VXLIB_QEMU} -L /usr/${VXLIB_CROSS_TRIPLET})
# Nothing links a shared library of the project's, so no RPATH is rewritten.
set(CMAKE_BUILD_WITH_INSTALL_RPATH ON)
