/*
 * Checks that make_fresh_folder makes a new folder on each call, and that a failure arrives as a
 * SetupError with its reason.
 */
#include <gtest/gtest.h>

#include "fresh_folder.hpp"
#include "setup_error.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using namespace vxcheck;

namespace {

TEST(FreshFolder, EachIsNewAndNamedByItsStem)
{
    test::TempDir dir;
    const auto one = make_fresh_folder(dir.path(), "build-");
    const auto two = make_fresh_folder(dir.path(), "build-");
    EXPECT_NE(one, two);
    for (const auto& folder : {one, two}) {
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_EQ(folder.parent_path(), dir.path());
        // Only the stem and the length can be compared, as the last six characters differ between
        // calls.
        EXPECT_EQ(folder.filename().string().size(), std::string("build-XXXXXX").size());
        EXPECT_TRUE(folder.filename().string().starts_with("build-"));
    }
}

TEST(FreshFolder, AFolderThatCannotBeMadeIsOneLineWithTheReason)
{
    test::TempDir dir;
    const auto parent = dir.path() / "absent";
    try {
        // The third argument is the phrase that the message puts after "cannot make".
        make_fresh_folder(parent, "vxcheck-", "a scratch folder");
        ADD_FAILURE() << "made a folder in a folder that is not there";
    }
    catch (const SetupError& e) {
        EXPECT_EQ(std::string(e.what()), "cannot make a scratch folder in " + parent.string() +
                                             ": No such file or directory");
    }
}

} // namespace
