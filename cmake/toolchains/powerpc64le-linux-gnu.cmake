# 64-bit little-endian POWER (Debian ppc64el).
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(VXLIB_CROSS_TRIPLET powerpc64le-linux-gnu)
set(VXLIB_QEMU qemu-ppc64le)
set(VXLIB_DEBIAN_ARCH ppc64el)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
