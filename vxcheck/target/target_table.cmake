# Writes the list of targets as a C++ table, with what each key implies
# (GNU type, multiarch triplet, CPU, emulator) derived once, as the
# toolchain file derives it.
include(${PROJECT_SOURCE_DIR}/cmake/vxlib_targets.cmake)

function(vxcheck_write_target_table out_file)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/targets.txt)
  vxlib_target_lines(lines)
  set(rows "")
  foreach(line IN LISTS lines)
    separate_arguments(words UNIX_COMMAND "${line}")
    list(GET words 0 arch)
    vxlib_target_facts(${arch})
    set(flags "")
    foreach(flag IN LISTS vxlib_flags)
      string(APPEND flags "\"${flag}\", ")
    endforeach()
    string(APPEND rows "    {\"${arch}\", \"${vxlib_multiarch}\", \"${vxlib_gnu_type}\", "
      "\"${vxlib_gnu_cpu}\", \"${vxlib_qemu}\", {${flags}}},\n")
  endforeach()
  file(CONFIGURE OUTPUT ${out_file} CONTENT "// Written by the build from the list of targets.
#include \"target/targets.hpp\"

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
