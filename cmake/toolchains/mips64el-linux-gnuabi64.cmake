# 64-bit little-endian MIPS, the older NaN encoding (Debian mips64el).
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(VXLIB_CROSS_TRIPLET mips64el-linux-gnuabi64)
set(VXLIB_QEMU qemu-mips64el)
set(VXLIB_DEBIAN_ARCH mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
