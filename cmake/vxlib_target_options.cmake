option(VXLIB_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
option(VXLIB_STATIC_PROGRAMS "Link the programs fully statically (sanitizer builds cannot)" ON)
# Dynamically linked programs are position-independent, which not every
# target's compiler makes by default (alpha, hppa); every object of them
# must be compiled so.
if(NOT VXLIB_STATIC_PROGRAMS)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()

# Options for every target of this project.  Contraction is turned off on
# the target itself so that no multiply-add is ever fused, whatever flags a
# parent project sets.
function(vxlib_target_options target)
  target_compile_features(${target} PRIVATE cxx_std_20)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF C_STANDARD 99)
  target_compile_options(${target} PRIVATE
    -ffp-contract=off
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wdouble-promotion -Wformat-security -Wundef -Wcast-align
    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast -Wnon-virtual-dtor>
    $<$<BOOL:${VXLIB_WARNINGS_AS_ERRORS}>:-Werror>)
endfunction()

# The library and the programs need no C++ runtime, so that C programs link
# the archive with a plain C driver and the programs start as fast as C
# programs.  The programs are linked by the C driver to prove it.
function(vxlib_no_cxx_runtime target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti -fno-threadsafe-statics>)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set_target_properties(${target} PROPERTIES LINKER_LANGUAGE C)
  endif()
endfunction()

# A fully static program starts without the dynamic loader's work, which is
# most of what a run of these programs costs.
function(vxlib_program target)
  vxlib_target_options(${target})
  vxlib_no_cxx_runtime(${target})
  if(VXLIB_STATIC_PROGRAMS)
    target_link_options(${target} PRIVATE -static)
  else()
    # Read-only relocations after start-up, which not every target's linker
    # makes by default (MIPS).
    target_link_options(${target} PRIVATE -Wl,-z,relro)
  endif()
  if(VXLIB_INSTALL)
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
  endif()
endfunction()
