# Reads the list of targets, cmake/targets.txt: one line per target, its
# Debian architecture name, its qemu emulator ("-" for qemu-<GNU CPU>, or
# "native") and the compiler flags it needs.

# The words of each target's line, one string per line.
function(vxlib_target_lines out)
  file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/targets.txt lines REGEX "^[ \t]*[^# \t]")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The emulator column and the flags of the target KEY; an unknown key is an error.
function(vxlib_target_line key qemu_out flags_out)
  vxlib_target_lines(lines)
  set(keys)
  foreach(line IN LISTS lines)
    separate_arguments(words UNIX_COMMAND "${line}")
    list(POP_FRONT words this_key qemu)
    if(this_key STREQUAL key)
      set(${qemu_out} ${qemu} PARENT_SCOPE)
      set(${flags_out} ${words} PARENT_SCOPE)
      return()
    endif()
    list(APPEND keys ${this_key})
  endforeach()
  string(JOIN " " keys ${keys})
  message(FATAL_ERROR "VXLIB_ARCH: expected one of ${keys}, found \"${key}\"")
endfunction()

# What the key of one target implies, set in the caller's scope:
# vxlib_gnu_type, vxlib_multiarch and vxlib_gnu_cpu from dpkg-architecture,
# vxlib_qemu (the emulator's name, or "native") and vxlib_flags from its line.
macro(vxlib_target_facts key)
  vxlib_target_line("${key}" vxlib_qemu vxlib_flags)
  foreach(vxlib_query GNU_TYPE MULTIARCH GNU_CPU)
    string(TOLOWER "vxlib_${vxlib_query}" vxlib_variable)
    execute_process(COMMAND dpkg-architecture -a ${key} -q DEB_HOST_${vxlib_query}
      OUTPUT_VARIABLE ${vxlib_variable} OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  if(vxlib_qemu STREQUAL "-")
    set(vxlib_qemu qemu-${vxlib_gnu_cpu})
  endif()
endmacro()
