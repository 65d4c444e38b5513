#include <gtest/gtest.h>

#include "build_cache.hpp"
#include "command_template.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using namespace vxcheck;

namespace {

class BuildCacheTest : public ::testing::Test {
protected:
    BuildCacheTest()
        : toolchain(find_toolchain(*find_target(host_arch()), fs::path(VXCHECK_HOST_VXLIB)))
    {
        test::write_file(dir.path() / "ok.c", "#include <vxlib.h>\nint main(void) { putint(1); return 0; }\n");
        test::write_file(dir.path() / "bad.c", "int main(void) { return nothing; }\n");
    }

    Case source(const std::string& name, ProgramKind kind = ProgramKind::c_source,
                const std::string& ext = ".c")
    {
        return {name, kind, dir.path() / (name + ext), {}, {}, {}, {}};
    }

    test::TempDir dir;
    Toolchain toolchain;
};

TEST_F(BuildCacheTest, SecondBuildComesFromTheCache)
{
    const BuildCache cache(toolchain, dir.path() / "cache", {});
    const auto first = cache.build(source("ok"));
    ASSERT_TRUE(first.ok) << first.message;
    EXPECT_FALSE(first.from_cache);
    EXPECT_TRUE(fs::exists(first.executable));
    const auto second = cache.build(source("ok"));
    EXPECT_TRUE(second.ok);
    EXPECT_TRUE(second.from_cache);
    EXPECT_EQ(second.executable, first.executable);
}

TEST_F(BuildCacheTest, FailedBuildIsKeptWithItsMessage)
{
    const BuildCache cache(toolchain, dir.path() / "cache", {});
    const auto first = cache.build(source("bad"));
    EXPECT_FALSE(first.ok);
    EXPECT_NE(first.message.find("nothing"), std::string::npos) << first.message;
    const auto second = cache.build(source("bad"));
    EXPECT_TRUE(second.from_cache);
    EXPECT_EQ(second.message, first.message);
    // No temporary folder is left behind.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path() / "cache"))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST_F(BuildCacheTest, KeyChangesWithWhatGoesIn)
{
    const BuildCache cache(toolchain, dir.path() / "cache", {});
    const auto before = cache.key(source("ok"));
    EXPECT_EQ(cache.key(source("ok")), before);
    test::write_file(dir.path() / "same.c", test::read_file(dir.path() / "ok.c"));
    EXPECT_EQ(cache.key(source("same")), before); // the content counts, not the name

    auto other_compiler = toolchain;
    other_compiler.compiler_identity += "a newer release";
    EXPECT_NE(BuildCache(other_compiler, dir.path() / "cache", {}).key(source("ok")), before);
    auto other_flags = toolchain;
    other_flags.target.flags.push_back("-O2");
    EXPECT_NE(BuildCache(other_flags, dir.path() / "cache", {}).key(source("ok")), before);

    test::write_file(dir.path() / "ok.c", test::read_file(dir.path() / "ok.c") + "\n");
    EXPECT_NE(cache.key(source("ok")), before);
}

TEST_F(BuildCacheTest, KeyChangesWithTheArchive)
{
    test::TempDir prefix;
    test::write_file(prefix.path() / "include/vxlib.h", "");
    test::write_file(prefix.path() / "lib/libvxlib.a", "one");
    auto with_prefix = toolchain;
    with_prefix.vxlib = locate_vxlib_in(prefix.path(), toolchain.target);
    const auto before = BuildCache(with_prefix, dir.path() / "cache", {}).key(source("ok"));
    test::write_file(prefix.path() / "lib/libvxlib.a", "two");
    EXPECT_NE(BuildCache(with_prefix, dir.path() / "cache", {}).key(source("ok")), before);
}

TEST_F(BuildCacheTest, CompileCommandWithoutAShell)
{
    // A file name with shell syntax in it reaches the command as one word.
    test::write_file(dir.path() / "odd; touch injected.mc", "int main(void) { return 0; }\n");
    const auto command = split_words("cc -S -x c {src} -o {out}");
    const BuildCache cache(toolchain, dir.path() / "cache", command);
    const auto built = cache.build(source("odd; touch injected", ProgramKind::custom, ".mc"));
    EXPECT_TRUE(built.ok) << built.message;
    EXPECT_FALSE(fs::exists("injected.mc"));
    EXPECT_FALSE(fs::exists(dir.path() / "injected.mc"));
    const BuildCache other(toolchain, dir.path() / "cache", split_words("cc -O2 -S -x c {src} -o {out}"));
    EXPECT_NE(other.key(source("odd; touch injected", ProgramKind::custom, ".mc")),
              cache.key(source("odd; touch injected", ProgramKind::custom, ".mc")));
}

TEST_F(BuildCacheTest, ExecutablesRunAsTheyAre)
{
    const BuildCache cache(toolchain, dir.path() / "cache", {});
    const auto built = cache.build({"prog", ProgramKind::executable, dir.path() / "prog", {}, {}, {}, {}});
    EXPECT_TRUE(built.ok);
    EXPECT_EQ(built.executable, dir.path() / "prog");
}

} // namespace
