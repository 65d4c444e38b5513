# Builds the library alone, with a target's plain C compiler and no flags of
# the enclosing build (whose sanitizers, say, a user's program would not
# link with), into BINARY_DIR/build, and installs its development files
# into BINARY_DIR/prefix.  GNU_TYPE names a cross compiler; empty for the
# host's.  Without the cross compiler it makes nothing, and the suites of
# that target skip.
if(GNU_TYPE)
  find_program(c_compiler ${GNU_TYPE}-gcc)
  find_program(cxx_compiler ${GNU_TYPE}-g++)
  set(cross -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=${SYSTEM_PROCESSOR})
else()
  find_program(c_compiler gcc)
  find_program(cxx_compiler g++)
  set(cross)
endif()
if(NOT c_compiler OR NOT cxx_compiler)
  message(STATUS "no compiler for ${GNU_TYPE}: its suites will be skipped")
  return()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR}/build -G ${GENERATOR}
    ${cross} -DCMAKE_C_COMPILER=${c_compiler} -DCMAKE_CXX_COMPILER=${cxx_compiler}
    -DCMAKE_BUILD_TYPE=Release -DVXLIB_BUILD_PROGRAMS=OFF
    -DCMAKE_INSTALL_LIBDIR=lib/${MULTIARCH}
  COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR}/build
  COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BINARY_DIR}/build --component dev
    --prefix ${BINARY_DIR}/prefix
  COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
