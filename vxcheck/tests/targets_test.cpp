/*
 * Looks targets up by architecture name and compares the tool names and flags derived for them,
 * then checks which targets a host can run without an emulator. The host is passed as an argument
 * in the second test, so its answers do not depend on the machine.
 */
#include <gtest/gtest.h>

#include "target/targets.hpp"

using namespace vxcheck;

namespace {

TEST(Targets, DerivedFromTheListOfTargets)
{
    struct Row {
        const char* arch;
        const char* multiarch;
        const char* gnu_type;
        const char* qemu;
        std::vector<std::string> flags;
    };
    // The names do not follow from one another by a single rule: arm64 becomes aarch64, and i386
    // keeps its name in the multiarch folder but has i686 in its GNU type.
    const Row table[] = {
        {"riscv64", "riscv64-linux-gnu", "riscv64-linux-gnu", "qemu-riscv64", {}},
        {"arm64", "aarch64-linux-gnu", "aarch64-linux-gnu", "qemu-aarch64", {}},
        {"armhf", "arm-linux-gnueabihf", "arm-linux-gnueabihf", "qemu-arm", {}},
        {"ppc64el", "powerpc64le-linux-gnu", "powerpc64le-linux-gnu", "qemu-ppc64le", {}},
        {"i386", "i386-linux-gnu", "i686-linux-gnu", "native", {"-msse2", "-mfpmath=sse"}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.arch);
        const auto t = find_target(row.arch);
        // The lines below dereference the result, so an unknown name has to stop the test here.
        ASSERT_TRUE(t);
        EXPECT_EQ(t->multiarch, row.multiarch);
        EXPECT_EQ(t->gnu_type, row.gnu_type);
        EXPECT_EQ(t->qemu, row.qemu);
        EXPECT_EQ(t->flags, row.flags);
    }
    EXPECT_FALSE(find_target("vax"));
    EXPECT_NE(target_names().find("riscv64"), std::string::npos);
    EXPECT_TRUE(find_target(host_arch()));
}

TEST(Targets, WhichRunNatively)
{
    EXPECT_TRUE(runs_natively(*find_target("amd64"), "amd64"));
    EXPECT_TRUE(runs_natively(*find_target("i386"), "amd64"));
    EXPECT_FALSE(runs_natively(*find_target("riscv64"), "amd64"));
    EXPECT_FALSE(runs_natively(*find_target("amd64"), "arm64"));
    EXPECT_TRUE(runs_natively(*find_target("arm64"), "arm64"));
}

} // namespace
