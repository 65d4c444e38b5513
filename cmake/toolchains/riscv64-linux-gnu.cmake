# 64-bit RISC-V (Debian riscv64).
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(VXLIB_CROSS_TRIPLET riscv64-linux-gnu)
set(VXLIB_QEMU qemu-riscv64)
set(VXLIB_DEBIAN_ARCH riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
