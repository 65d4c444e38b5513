// Publishing a file into a folder that other runs read: whole or not at
// all, and never a temporary file left behind.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <thread>

#include <sys/resource.h>

#include "file_text.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using namespace vxcheck;

namespace {

std::size_t entries_in(const fs::path& dir)
{
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        static_cast<void>(entry);
        ++count;
    }
    return count;
}

// Writes of more than `bytes` fail with EFBIG while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : ignored_(std::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        const rlimit small{bytes, before_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, ignored_);
    }

private:
    rlimit before_{};
    void (*ignored_)(int);
};

TEST(PublishFile, ReplacesTheFileWhole)
{
    test::TempDir dir;
    const auto path = dir.path() / "entry";
    test::write_file(path, "old");
    EXPECT_FALSE(publish_file(path, std::string(100000, 'n'), dir.path()));
    EXPECT_EQ(test::read_file(path), std::string(100000, 'n'));
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

// What was there stays, and the temporary file goes, whichever step fails.
TEST(PublishFile, AFailureGivesTheReasonAndLeavesNoTemporaryFile)
{
    test::TempDir dir;
    const auto scratch = dir.path() / "scratch";
    fs::create_directories(scratch);
    const auto path = dir.path() / "entry";
    test::write_file(path, "old");
    const auto folder = dir.path() / "a folder";
    test::write_file(folder / "inside", "");
    struct Row {
        const char* what;
        std::function<std::error_code()> publish;
        std::errc reason;
    };
    const std::vector<Row> table = {
        {"a write beyond the file size limit",
         [&] {
             const FileSizeLimit limit(10);
             return publish_file(path, "more than ten bytes", scratch);
         },
         std::errc::file_too_large},
        {"a rename onto a folder", [&] { return publish_file(folder, "text", scratch); },
         std::errc::is_a_directory},
        {"no scratch folder", [&] { return publish_file(path, "text", dir.path() / "none"); },
         std::errc::no_such_file_or_directory},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        const auto error = row.publish();
        EXPECT_EQ(error, row.reason) << error.message();
        EXPECT_EQ(entries_in(scratch), 0u);
    }
    EXPECT_EQ(test::read_file(path), "old");
    EXPECT_EQ(entries_in(folder), 1u);
}

// Threads and runs that publish the same file at once each write a file of
// their own, so that a reader only ever finds one of them whole.
TEST(PublishFile, PublishersAtOnceNeverShowAPart)
{
    test::TempDir dir;
    const auto path = dir.path() / "entry";
    constexpr std::size_t size = 1 << 18;
    test::write_file(path, std::string(size, 'a'));
    std::vector<std::thread> publishers;
    for (char mark = 'b'; mark < 'f'; ++mark)
        publishers.emplace_back([&, mark] {
            for (int i = 0; i < 50; ++i)
                EXPECT_FALSE(publish_file(path, std::string(size, mark), dir.path()));
        });
    std::size_t torn = 0;
    for (int i = 0; i < 200; ++i) {
        const auto text = read_file(path);
        if (text.size() != size || text.find_first_not_of(text.front()) != std::string::npos)
            ++torn;
    }
    for (auto& publisher : publishers)
        publisher.join();
    EXPECT_EQ(torn, 0u);
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

} // namespace
