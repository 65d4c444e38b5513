/*
 * Reads the machine number from ELF bytes, alone or inside an ar archive, and maps CPU names and
 * numbers through one table. The archive walk passes each member's bytes to the ELF check and
 * stops at the first that yields a number.
 */
#include "elf_machine.hpp"

#include <array>
#include <charconv>

namespace vxcheck {

namespace {

struct MachineRow {
    std::string_view cpu_prefix;
    std::uint16_t machine;
    std::string_view name;
};

// Longer prefixes first: powerpc64 before powerpc.
constexpr std::array<MachineRow, 16> machines{{
    {"x86_64", 62, "x86-64"},
    {"i386", 3, "i386"},
    {"i486", 3, "i386"},
    {"i586", 3, "i386"},
    {"i686", 3, "i386"},
    {"aarch64", 183, "aarch64"},
    {"arm", 40, "arm"},
    {"powerpc64", 21, "powerpc64"},
    {"powerpc", 20, "powerpc"},
    {"s390x", 22, "s390x"},
    {"mips", 8, "mips"},
    {"riscv64", 243, "riscv"},
    {"sparc64", 43, "sparc64"},
    {"hppa", 15, "hppa"},
    {"alpha", 0x9026, "alpha"},
    {"m68k", 4, "m68k"},
}};

constexpr std::string_view ar_magic = "!<arch>\n";
constexpr std::size_t ar_header_size = 60;

std::uint16_t read_16(std::string_view bytes, bool big_endian)
{
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    const auto b1 = static_cast<unsigned char>(bytes[1]);
    return static_cast<std::uint16_t>(big_endian ? (b0 << 8) | b1 : (b1 << 8) | b0);
}

} // namespace

std::optional<std::uint16_t> elf_machine(std::string_view object)
{
    // The number fills bytes 18 and 19, so anything shorter than 20 bytes cannot be read.
    if (object.size() < 20 || object.substr(0, 4) != "\x7f"
                                                     "ELF")
        return std::nullopt;
    // Byte 5 gives the byte order, 2 being big-endian: 00 15 hex then reads as 21.
    return read_16(object.substr(18), object[5] == 2);
}

std::optional<std::uint16_t> archive_machine(std::string_view archive)
{
    if (archive.substr(0, ar_magic.size()) != ar_magic)
        return std::nullopt;
    std::size_t at = ar_magic.size();
    while (at + ar_header_size <= archive.size()) {
        const auto size_field = archive.substr(at + 48, 10);
        std::size_t size = 0;
        // Parsing stops at the padding after the decimal digits; without digits size stays 0 and
        // the walk still advances by a header.
        std::from_chars(size_field.data(), size_field.data() + size_field.size(), size);
        const auto data = archive.substr(at + ar_header_size, size);
        if (auto machine = elf_machine(data))
            return machine;
        // Members start at even offsets: after 7 bytes of data in a member at 8, the next is at 8
        // + 60 + 7 + 1 = 76.
        at += ar_header_size + size + (size % 2);
    }
    return std::nullopt;
}

std::optional<std::uint16_t> machine_of_cpu(std::string_view gnu_cpu)
{
    // The first matching prefix wins, so powerpc64le gives 21, not 20.
    for (const auto& row : machines)
        if (gnu_cpu.starts_with(row.cpu_prefix))
            return row.machine;
    return std::nullopt;
}

std::string machine_name(std::uint16_t machine)
{
    for (const auto& row : machines)
        if (row.machine == machine)
            return std::string(row.name);
    return "ELF machine " + std::to_string(machine);
}

} // namespace vxcheck
