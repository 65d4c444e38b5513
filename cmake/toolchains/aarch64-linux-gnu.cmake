# 64-bit Arm (Debian arm64).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VXLIB_CROSS_TRIPLET aarch64-linux-gnu)
set(VXLIB_QEMU qemu-aarch64)
set(VXLIB_DEBIAN_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
