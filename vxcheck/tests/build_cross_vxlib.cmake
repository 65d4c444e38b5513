# Builds the library alone with the riscv64 cross compiler into
# BINARY_DIR/build and installs its development files into BINARY_DIR/prefix.
find_program(cross_cc riscv64-linux-gnu-gcc)
find_program(cross_cxx riscv64-linux-gnu-g++)
if(NOT cross_cc OR NOT cross_cxx)
  message(STATUS "no riscv64 cross compiler: the riscv64 suites will be skipped")
  return()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR}/build -G ${GENERATOR}
    -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=riscv64
    -DCMAKE_C_COMPILER=${cross_cc} -DCMAKE_CXX_COMPILER=${cross_cxx}
    -DCMAKE_BUILD_TYPE=Release -DVXLIB_BUILD_PROGRAMS=OFF
    -DCMAKE_INSTALL_LIBDIR=lib/riscv64-linux-gnu
  COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR}/build
  COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BINARY_DIR}/build --component dev
    --prefix ${BINARY_DIR}/prefix
  COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
