# Writes the list of targets as a C++ table, with what each key implies
# (GNU type, multiarch triplet, CPU) derived once here by dpkg-architecture.
function(vxcheck_write_target_table list_file out_file)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  file(STRINGS ${list_file} lines)
  set(rows "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" words "${line}")
    list(POP_FRONT words arch qemu)
    execute_process(COMMAND dpkg-architecture -a ${arch}
      OUTPUT_VARIABLE vars ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
    foreach(var MULTIARCH GNU_TYPE GNU_CPU)
      string(REGEX MATCH "DEB_HOST_${var}=([^\n]*)" _ "${vars}")
      set(${var} ${CMAKE_MATCH_1})
    endforeach()
    if(qemu STREQUAL "-")
      set(qemu qemu-${GNU_CPU})
    endif()
    set(flags "")
    foreach(flag IN LISTS words)
      string(APPEND flags "\"${flag}\", ")
    endforeach()
    string(APPEND rows
      "    {\"${arch}\", \"${MULTIARCH}\", \"${GNU_TYPE}\", \"${GNU_CPU}\", \"${qemu}\", {${flags}}},\n")
  endforeach()
  file(CONFIGURE OUTPUT ${out_file} CONTENT "// Written by the build from the list of targets.
#include \"targets.hpp\"

namespace vxcheck {
const std::vector<Target>& known_targets()
{
    static const std::vector<Target> targets{
${rows}    };
    return targets;
}
} // namespace vxcheck
")
endfunction()
