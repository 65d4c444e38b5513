# 64-bit IBM Z, big-endian (Debian s390x).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(VXLIB_CROSS_TRIPLET s390x-linux-gnu)
set(VXLIB_QEMU qemu-s390x)
set(VXLIB_DEBIAN_ARCH s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
