/*
 * Checks that the machine number of an archive is read from its first ELF member, and that CPU
 * names map to such numbers and numbers to printable names. Two helpers build archives and ELF
 * headers in memory; one test reads a real library of the build instead.
 */
#include <gtest/gtest.h>

#include "target/elf_machine.hpp"
#include "target/targets.hpp"
#include "test_support.hpp"

using namespace vxcheck;

namespace {

// An ar archive of the given members, each a name and its bytes.
std::string archive_of(const std::vector<std::pair<std::string, std::string>>& members)
{
    std::string ar = "!<arch>\n";
    for (const auto& [name, data] : members) {
        // The fields add up to 16+12+6+6+8+10 and 2 closing bytes, 60 in all; the last place is
        // for snprintf's null byte.
        char header[61];
        std::snprintf(header, sizeof header, "%-16s%-12s%-6s%-6s%-8s%-10zu`\n", name.c_str(), "0",
                      "0", "0", "644", data.size());
        // Members start at even offsets, so data of odd length, such as "x", gets one byte of
        // padding that its size field leaves out.
        ar += std::string(header, 60) + data + (data.size() % 2 ? "\n" : "");
    }
    return ar;
}

std::string elf_header(std::uint16_t machine, bool big_endian)
{
    std::string h(64, '\0');
    // The literal is split because E is a hexadecimal digit and would be read as part of the \x
    // escape.
    h.replace(0, 4,
              "\x7f"
              "ELF");
    h[5] = big_endian ? 2 : 1;
    // Bytes 18 and 19 hold the machine in the file's own byte order: 243 is f3 00 in
    // little-endian, 22 is 00 16 in big-endian.
    h[18] = static_cast<char>(big_endian ? machine >> 8 : machine & 0xff);
    h[19] = static_cast<char>(big_endian ? machine & 0xff : machine >> 8);
    return h;
}

TEST(ElfMachine, FirstObjectOfAnArchive)
{
    EXPECT_EQ(archive_machine(archive_of({{"/", "symbols"}, {"vxlib.o/", elf_header(243, false)}})),
              243);
    EXPECT_EQ(archive_machine(archive_of({{"odd/", "x"}, {"vxlib.o/", elf_header(22, true)}})), 22);
    EXPECT_EQ(archive_machine(archive_of({{"/", "no objects"}})), std::nullopt);
    EXPECT_EQ(archive_machine("not an archive"), std::nullopt);
    EXPECT_EQ(archive_machine(""), std::nullopt);
}

TEST(ElfMachine, TheBuildTreesArchiveIsTheHosts)
{
    const auto host = find_target(host_arch());
    const auto archive =
        test::read_file(std::filesystem::path(VXCHECK_HOST_VXLIB) / "runtime/libvxlib.a");
    EXPECT_EQ(archive_machine(archive), machine_of_cpu(host->gnu_cpu));
}

TEST(ElfMachine, EveryTargetHasItsMachine)
{
    for (const auto& t : known_targets())
        EXPECT_TRUE(machine_of_cpu(t.gnu_cpu)) << t.arch << " " << t.gnu_cpu;
    EXPECT_EQ(machine_of_cpu("powerpc64le"), 21);
    EXPECT_EQ(machine_of_cpu("powerpc"), 20);
    EXPECT_EQ(machine_of_cpu("i686"), 3);
    EXPECT_EQ(machine_of_cpu("vax"), std::nullopt);
    EXPECT_EQ(machine_name(62), "x86-64");
    EXPECT_EQ(machine_name(9999), "ELF machine 9999");
}

} // namespace
