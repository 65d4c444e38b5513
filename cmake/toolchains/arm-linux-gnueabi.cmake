# 32-bit Arm with floating point in software (Debian armel).
set(CMAKE_SYSTEM_PROCESSOR armv5tel)
set(VXLIB_CROSS_TRIPLET arm-linux-gnueabi)
set(VXLIB_QEMU qemu-arm)
set(VXLIB_DEBIAN_ARCH armel)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
