# 32-bit little-endian MIPS (Debian mipsel).
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(VXLIB_CROSS_TRIPLET mipsel-linux-gnu)
set(VXLIB_QEMU qemu-mipsel)
set(VXLIB_DEBIAN_ARCH mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
