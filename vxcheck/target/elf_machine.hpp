// The machine an archive's objects are for, so that a library built for
// one architecture is refused for another before any case is built.
#ifndef VXCHECK_ELF_MACHINE_HPP
#define VXCHECK_ELF_MACHINE_HPP

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vxcheck {

// The ELF e_machine of an object or executable from its first bytes, or
// none when they are not ELF.
std::optional<std::uint16_t> elf_machine(std::string_view object);

// The ELF e_machine of the first ELF object in an ar archive, or none.
std::optional<std::uint16_t> archive_machine(std::string_view archive);

// The e_machine a GNU CPU (x86_64, riscv64, ...) makes, or none when unknown.
std::optional<std::uint16_t> machine_of_cpu(std::string_view gnu_cpu);

// "x86-64", or "ELF machine N".
std::string machine_name(std::uint16_t machine);

} // namespace vxcheck

#endif
