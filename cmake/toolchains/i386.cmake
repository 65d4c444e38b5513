# 32-bit x86 build with the host compiler.  The project's own targets add
# SSE2 arithmetic there, since x87 excess precision changes float results.
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(VXLIB_DEBIAN_ARCH i386)
