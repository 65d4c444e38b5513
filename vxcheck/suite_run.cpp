#include "suite_run.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "build_cache.hpp"
#include "file_text.hpp"
#include "process_runner.hpp"
#include "rejection.hpp"
#include "setup_error.hpp"
#include "verdict.hpp"

namespace fs = std::filesystem;

namespace vxcheck {

namespace {

using Clock = std::chrono::steady_clock;

std::string utc_now()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

CaseResult without_run(const Case& c, Verdict verdict, std::string message, int expected_status)
{
    CaseResult r;
    r.name = c.name;
    r.verdict = verdict;
    r.expected_status = expected_status;
    r.message = std::move(message);
    return r;
}

CaseResult run_rejection_case(const Case& c, const BuildCache& cache)
{
    if (c.expected)
        return without_run(c, Verdict::no_expected,
                           fmt::format("both {0}.out and {0}.build-error: a case is run or refused, not both",
                                       c.name),
                           0);
    auto rejection = parse_rejection(read_file(*c.build_error), c.name + ".build-error");
    if (const auto* problem = std::get_if<std::string>(&rejection))
        return without_run(c, Verdict::no_expected, *problem, 0);
    const auto build = cache.build(c);
    return judge_rejection(c.name, std::get<Rejection>(rejection), !build.ok, build.message);
}

CaseResult run_case(const Case& c, const BuildCache& cache, const Toolchain& toolchain,
                    const SuiteOptions& options)
{
    if (c.build_error)
        return run_rejection_case(c, cache);
    const auto loaded = load_expectation(c, options.status_in_output);
    if (!loaded.expectation)
        return without_run(c, Verdict::no_expected, loaded.problem, 0);
    const auto& expected = *loaded.expectation;
    const auto build = cache.build(c);
    if (!build.ok)
        return without_run(c, Verdict::build_failed, build.message, expected.status);

    ProcessRequest request;
    request.argv = toolchain.emulator;
    request.argv.push_back(fs::absolute(build.executable).string());
    request.stdin_path = c.input ? c.input->string() : "";
    request.environment = reduced_environment();
    // Thirty years stand for any longer limit, so that the deadline fits the clock.
    const double limit_s = std::min(options.timeout_s, 1e9);
    request.timeout = std::chrono::milliseconds(static_cast<long long>(limit_s * 1000));
    request.output_limit = options.output_limit;
    const auto outcome = run_process(request);
    const JudgeOptions judging{options.status_in_output, options.full_diff, options.timeout_s,
                               options.output_limit};
    return judge(c.name, expected, outcome, judging);
}

// A case whose build cannot be stored (a full disk) fails alone.
CaseResult run_case_safely(const Case& c, const BuildCache& cache, const Toolchain& toolchain,
                           const SuiteOptions& options)
{
    try {
        return run_case(c, cache, toolchain, options);
    } catch (const std::exception& e) {
        return without_run(c, Verdict::build_failed, e.what(), 0);
    }
}

RunResults describe_run(const SuiteOptions& options, const Toolchain& toolchain)
{
    RunResults r;
    r.name = options.name;
    r.vxcheck_version = VXCHECK_VERSION;
    r.target = toolchain.target.arch;
    r.options = {options.jobs, options.timeout_s, options.status_in_output, options.filter_text,
                 options.shard_text};
    r.versions = toolchain.versions;
    r.started = utc_now();
    return r;
}

} // namespace

LoadedExpectation load_expectation(const Case& c, bool status_in_output)
{
    if (!c.expected)
        return {std::nullopt, fmt::format("no {}.out beside the program", c.name)};
    const auto text = read_file(*c.expected);
    if (status_in_output) {
        auto split = split_status_line(text);
        if (!split)
            return {std::nullopt, fmt::format("{}.out: expected the exit status as its last line", c.name)};
        return {std::move(split), ""};
    }
    Expectation expectation{text, 0};
    if (c.status) {
        const auto status_text = read_file(*c.status);
        const auto status = parse_status(status_text);
        if (!status)
            return {std::nullopt, fmt::format("{}.status: expected a number, found \"{}\"", c.name,
                                              status_text.substr(0, 40))};
        expectation.status = *status;
    }
    return {std::move(expectation), ""};
}

fs::path cache_folder(const SuiteOptions& options, std::string_view arch)
{
    return options.cache_dir.empty() ? options.suite / ".vxcheck-cache" / arch : options.cache_dir;
}

SuiteOutcome run_suite(const SuiteOptions& options, const Toolchain& toolchain, std::ostream& out)
{
    std::vector<Case> cases;
    try {
        cases = select_cases(discover_cases(options.suite, options.custom_extension), options.selection);
    } catch (const fs::filesystem_error& e) {
        throw SetupError(fmt::format("cannot read the suite {}: {}", options.suite.string(),
                                     e.code().message()));
    }
    const BuildCache cache(toolchain, cache_folder(options, toolchain.target.arch),
                           options.compile_command);

    SuiteOutcome outcome{describe_run(options, toolchain), 0};
    std::vector<std::optional<CaseResult>> results(cases.size());
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> failures{0};
    std::mutex report_lock;
    std::condition_variable worker_ended;
    Progress progress(out, options.terminal, options.verbosity, cases.size());
    const auto start = Clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    const unsigned jobs = std::max(1u, options.jobs);
    unsigned running = jobs;
    auto work = [&] {
        for (;;) {
            if (options.max_failures && failures.load() >= *options.max_failures)
                break;
            const std::size_t i = next.fetch_add(1);
            if (i >= cases.size())
                break;
            auto result = run_case_safely(cases[i], cache, toolchain, options);
            if (is_failure(result.verdict))
                failures.fetch_add(1);
            const std::lock_guard lock(report_lock);
            progress.finished(result, elapsed());
            results[i] = std::move(result);
        }
        const std::lock_guard lock(report_lock);
        --running;
        worker_ended.notify_one();
    };
    {
        std::vector<std::jthread> workers;
        for (unsigned j = 0; j < jobs; ++j)
            workers.emplace_back(work);
        // The progress line's clock goes on while long cases run.
        std::unique_lock lock(report_lock);
        while (running > 0) {
            worker_ended.wait_for(lock, std::chrono::milliseconds(500));
            progress.tick(elapsed());
        }
    }
    progress.end();
    outcome.results.wall_s = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& r : results) {
        if (r)
            outcome.results.cases.push_back(std::move(*r));
        else
            ++outcome.not_run;
    }
    sort_by_name(outcome.results.cases);
    return outcome;
}

} // namespace vxcheck
