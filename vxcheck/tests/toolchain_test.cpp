/*
 * Checks how a vxlib is found in a build tree or an installed prefix, and how a compiler, an
 * emulator and their versions are put together for a target. The location tests build small fake
 * prefixes from files, while the toolchain tests use real compilers and the libraries named by the
 * VXCHECK_ macros. A folder passed as third argument to find_toolchain() serves as its cache.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "setup_error.hpp"
#include "test_support.hpp"
#include "target/toolchain.hpp"
#include "target/vxlib_location.hpp"

namespace fs = std::filesystem;
using namespace vxcheck;

namespace {

TEST(VxlibLocation, BuildTreeOfThisProject)
{
    const auto host = *find_target(host_arch());
    const auto location = locate_vxlib_in(VXCHECK_HOST_VXLIB, host);
    EXPECT_EQ(location.archive, fs::path(VXCHECK_HOST_VXLIB) / "runtime" / "libvxlib.a");
    EXPECT_EQ(location.link_flags,
              (std::vector<std::string>{"-L" + (fs::path(VXCHECK_HOST_VXLIB) / "runtime").string(),
                                        "-lvxlib"}));
    // In a build tree the two headers lie in separate include folders, so there are two flags;
    // substr(2) below cuts off the "-I".
    ASSERT_EQ(location.compile_flags.size(), 2u);
    EXPECT_TRUE(fs::exists(location.compile_flags[0].substr(2) + "/vxlib.h"));
    EXPECT_TRUE(fs::exists(location.compile_flags[1].substr(2) + "/vxlib_version.h"));
    EXPECT_EQ(location.version, "1.0.0");
}

TEST(VxlibLocation, PrefixWithAMultiarchOrAPlainLibFolder)
{
    const auto riscv64 = *find_target("riscv64");
    for (const std::string lib : {"lib/riscv64-linux-gnu", "lib"}) {
        SCOPED_TRACE(lib);
        // A new folder for each pass keeps the archive of the first layout from being found in the
        // second.
        test::TempDir dir;
        // Empty files will do for the header and the archive, since nothing is compiled here; only
        // the version header needs content, from which 2.3.4 is read.
        test::write_file(dir.path() / "include/vxlib.h", "");
        test::write_file(dir.path() / "include/vxlib_version.h",
                         "#define VXLIB_VERSION_STRING \"2.3.4\"\n");
        test::write_file(dir.path() / lib / "libvxlib.a", "");
        const auto location = locate_vxlib_in(dir.path(), riscv64);
        EXPECT_EQ(location.archive, dir.path() / lib / "libvxlib.a");
        EXPECT_EQ(location.compile_flags,
                  (std::vector<std::string>{"-I" + (dir.path() / "include").string()}));
        EXPECT_EQ(location.link_flags[0], "-L" + (dir.path() / lib).string());
        EXPECT_EQ(location.version, "2.3.4");
    }
}

TEST(VxlibLocation, NeitherIsASetupError)
{
    test::TempDir dir;
    EXPECT_THROW(locate_vxlib_in(dir.path(), *find_target("riscv64")), SetupError);
    // The cache file makes the folder look like a build tree, but one without a built library,
    // which must be refused like the empty folder above.
    test::write_file(dir.path() / "CMakeCache.txt", "vxlib_SOURCE_DIR:STATIC=/src\n");
    EXPECT_THROW(locate_vxlib_in(dir.path(), *find_target("riscv64")), SetupError);
}

TEST(Toolchain, HostRunsNativelyAgainstTheBuildTree)
{
    const auto toolchain = find_toolchain(*find_target(host_arch()), fs::path(VXCHECK_HOST_VXLIB));
    EXPECT_TRUE(toolchain.emulator.empty());
    EXPECT_TRUE(fs::exists(toolchain.compiler));
    EXPECT_NE(toolchain.versions.compiler.find("gcc"), std::string::npos);
    EXPECT_EQ(toolchain.versions.emulator, "");
    EXPECT_EQ(toolchain.versions.vxlib, "1.0.0");
}

TEST(Toolchain, CrossTargetRunsUnderQemuWithItsSysroot)
{
    const auto riscv64 = *find_target("riscv64");
    if (!find_in_path("riscv64-linux-gnu-gcc") || !find_in_path("qemu-riscv64") ||
        !fs::exists(fs::path(VXCHECK_RISCV64_VXLIB) / "runtime/libvxlib.a"))
        GTEST_SKIP() << "no riscv64 compiler, emulator or library";
    const auto toolchain = find_toolchain(riscv64, fs::path(VXCHECK_RISCV64_VXLIB));
    // The emulator is the start of a command line: the program, then -L and the folder where qemu
    // looks for the target's loader and shared libraries.
    ASSERT_EQ(toolchain.emulator.size(), 3u);
    EXPECT_EQ(fs::path(toolchain.emulator[0]).filename(), "qemu-riscv64");
    EXPECT_EQ(toolchain.emulator[1], "-L");
    EXPECT_EQ(toolchain.emulator[2], "/usr/riscv64-linux-gnu");
    EXPECT_EQ(fs::path(toolchain.compiler).filename(), "riscv64-linux-gnu-gcc");
    EXPECT_NE(toolchain.versions.emulator.find("qemu-riscv64"), std::string::npos);
}

// The driver's version kept in the cache is whole or not there.
TEST(Toolchain, AVersionThatCannotBeWrittenIsNotKept)
{
    test::TempDir dir;
    const auto host = *find_target(host_arch());
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    // By default SIGXFSZ kills a process that writes past the limit; when it is ignored, the write
    // fails with an error instead, which is the case under test.
    const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit drops to 10 bytes. The hard one stays, because an unprivileged process
    // could not raise it again afterwards.
    const rlimit small{10, before.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &small);
    find_toolchain(host, fs::path(VXCHECK_HOST_VXLIB), dir.path());
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, ignored);
    // The folder has been made but must hold no file, not even one with the first 10 bytes.
    EXPECT_TRUE(fs::is_empty(dir.path() / "compilers"));
    // With the limit lifted, the same call must now store the version. The identity is the
    // compiler's path, one separator and that version, so cutting off size() + 1 characters leaves
    // what the file should hold.
    const auto toolchain = find_toolchain(host, fs::path(VXCHECK_HOST_VXLIB), dir.path());
    for (const auto& entry : fs::directory_iterator(dir.path() / "compilers"))
        EXPECT_EQ(test::read_file(entry.path()),
                  toolchain.compiler_identity.substr(toolchain.compiler.size() + 1));
}

TEST(Toolchain, FindInPath)
{
    EXPECT_TRUE(find_in_path("sh"));
    EXPECT_FALSE(find_in_path("no-such-program-of-vxcheck"));
    // A name with a slash is taken as a path and comes back unchanged.
    EXPECT_EQ(find_in_path("/bin/sh"), fs::path("/bin/sh"));
}

} // namespace
