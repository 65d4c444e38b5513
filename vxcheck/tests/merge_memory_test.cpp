// The memory `vxcheck merge` takes for a large run, measured on the real
// program.  It takes seconds: its test is labelled expensive.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fmt/format.h>

#include "results_json.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using namespace vxcheck;
using namespace vxcheck::test;

namespace {

// A part of many cases, each with a message of a few lines as a failure has.
RunResults large_part(const std::string& shard, std::size_t first, std::size_t count)
{
    RunResults r;
    r.target = "riscv64";
    r.options.shard = shard;
    r.cases.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto& c = r.cases[i];
        c.name = fmt::format("suite/folder_{:03}/case_{:07}", (first + i) % 997, first + i);
        c.verdict = Verdict::wrong_output;
        c.status = 0;
        c.report_us = 123456;
        c.wall_s = 0.0123;
        c.cpu_s = 0.0101;
        c.stdout_bytes = 4096;
        c.stderr_bytes = 20;
        c.message =
            "first difference at line 12, byte offset 345:\n  expected \"the quick brown fox jumps over\"\n"
            "  actual   \"the quick brown fox jumped over\"\nstandard error ends with:\n"
            "  \"TOTAL: 0H-0M-0S-123456us\"\n  \"a line the program wrote on its way out, of some length\"";
    }
    return r;
}

// The peak resident memory of `vxcheck merge` on the parts, in KiB.
long merge_peak_kib(const std::vector<std::string>& parts, const fs::path& output)
{
    std::vector<std::string> args = {"merge"};
    args.insert(args.end(), parts.begin(), parts.end());
    args.insert(args.end(), {"-o", output.string()});
    const pid_t pid = start_vxcheck(args, {{}, StreamTo("/dev/null"), {}});
    rusage usage{};
    const int status = wait_for(pid, &usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1 ? usage.ru_maxrss : -1;
}

// vxcheck(1) promises a merge of 400,000 cases in at most 600 MiB.  The
// sanitizers' own memory would be measured too.
TEST(MergeMemory, FourHundredThousandCasesInAtMost600MiB)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "built with AddressSanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "built with AddressSanitizer";
#endif
#endif
    TempDir dir;
    constexpr std::size_t half = 200000;
    std::vector<std::string> parts;
    for (int k = 1; k <= 2; ++k) {
        const auto file = dir.path() / fmt::format("big{}.json", k);
        write_results_file(
            file, large_part(fmt::format("{}/2", k), static_cast<std::size_t>(k - 1) * half, half));
        parts.push_back(file.string());
    }
    const auto start = std::chrono::steady_clock::now();
    const auto peak_kib = merge_peak_kib(parts, dir.path() / "merged.json");
    std::cerr << "merge of " << 2 * half << " cases: " << peak_kib / 1024 << " MiB at most, "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
              << " s\n";
    ASSERT_GT(peak_kib, 0) << "the merge failed";
    EXPECT_LE(peak_kib, 600 * 1024);
    EXPECT_EQ(read_results_file(dir.path() / "merged.json").cases.size(), 2 * half);
}

} // namespace
