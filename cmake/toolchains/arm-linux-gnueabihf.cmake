# 32-bit Arm with hardware floating point (Debian armhf).
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(VXLIB_CROSS_TRIPLET arm-linux-gnueabihf)
set(VXLIB_QEMU qemu-arm)
set(VXLIB_DEBIAN_ARCH armhf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
