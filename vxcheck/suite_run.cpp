/*
 * Runs a suite: picks its cases, pairs them with the targets they apply to, and lets a pool of
 * threads build, run and judge each pair. The calling thread sets the sandbox up before any worker
 * starts, then only waits and ticks the listeners. Workers share a counter that hands out work, a
 * count of failures and one lock around the listeners. Items that end without a recorded result,
 * after an interrupt or too many failures, are reported as not run, and the results are sorted by
 * name at the end.
 */
#include "suite_run.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "build_cache.hpp"
#include "target/elf_machine.hpp"
#include "file_text.hpp"
#include "interrupt.hpp"
#include "name_spelling.hpp"
#include "process_runner.hpp"
#include "repeat.hpp"
#include "rejection.hpp"
#include "sandbox.hpp"
#include "setup_error.hpp"
#include "target/targets.hpp"
#include "stderr_tail.hpp"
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
    // A time with a four-digit year takes 20 characters and a terminator, so 32 bytes leave room.
    // gmtime_r fills the caller's own struct, not a shared static one.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The common form of a result with no judged run behind it. Callers pass 0 as the expected status
// when no expectation is known, and add times and status themselves.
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
        return without_run(
            c, Verdict::no_expected,
            fmt::format("both {0}.out and {0}.build-error: a case is run or refused, not both",
                        spelled_name(c.name)),
            0);
    std::string text;
    try {
        text = read_file(*c.build_error);
    }
    catch (const FileError& e) {
        return without_run(c, Verdict::no_expected, e.what(), 0);
    }
    // Holds either the parsed rejection or a string that says what is wrong with the file. The
    // string is tested first, so the std::get further down cannot throw.
    auto rejection = parse_rejection(text, spelled_name(c.name) + ".build-error");
    if (const auto* problem = std::get_if<std::string>(&rejection))
        return without_run(c, Verdict::no_expected, *problem, 0);
    const auto start = Clock::now();
    const auto build = cache.build(c);
    const double build_s = seconds_since(start);
    // A compiler that could not give an answer neither built nor refused the case.
    auto result =
        !build.ok && !build.refused
            ? without_run(c, Verdict::build_failed, build.message, 0)
            : judge_rejection(c.name, std::get<Rejection>(rejection), build.refused, build.message);
    // Set after the choice above because both branches make a fresh result; the time is thus kept
    // for a build that gave no answer too.
    result.build_s = build_s;
    return result;
}

// The first bytes of a file, enough for an ELF header.
std::string file_start(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // A 64-bit ELF header is exactly 64 bytes. A shorter file gives a shorter string, and one that
    // cannot be opened gives an empty string, since gcount is then 0.
    std::string bytes(64, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// An emulator or loader refuses an executable of another machine with a
// message and a status of its own, which the program's own end must not
// be taken for.
bool refused_by_emulator(const Toolchain& toolchain, const fs::path& executable,
                         const ProcessOutcome& outcome)
{
    // Status 0, or no exit status at all, is never a refusal. A true result therefore guarantees
    // that the emulator's words and the exit status exist, and refusal() reads both without
    // checking.
    if (toolchain.emulator.empty() || outcome.exit_status.value_or(0) == 0)
        return false;
    const auto machine = elf_machine(file_start(executable));
    // A file whose machine cannot be told counts as refused as well as one for another CPU.
    return !machine || machine != machine_of_cpu(toolchain.target.gnu_cpu);
}

CaseResult refusal(const Case& c, const Toolchain& toolchain, const ProcessOutcome& outcome,
                   int expected_status)
{
    const auto emulator = fs::path(toolchain.emulator.front()).filename().string();
    auto message = fmt::format("cannot start under {}: it exited with status {}", emulator,
                               *outcome.exit_status);
    // With no standard error run_case adds no tail below the message, so the message itself says
    // that there was none.
    if (outcome.err.empty())
        message += " and said nothing";
    auto r = without_run(c, Verdict::crashed, std::move(message), expected_status);
    r.status = outcome.exit_status;
    r.wall_s = outcome.wall_s;
    r.cpu_s = outcome.cpu_s;
    r.stderr_bytes = outcome.err.size();
    return r;
}

// The verdicts for which a program was started and did badly; only these get the tail of its
// standard error. A refusal by the emulator is among them, as it is reported as crashed.
bool ran_and_failed(Verdict v)
{
    return v == Verdict::wrong_output || v == Verdict::wrong_status || v == Verdict::timed_out ||
           v == Verdict::crashed || v == Verdict::output_too_large;
}

CaseResult run_case(const Case& c, const BuildCache& cache, const Toolchain& toolchain,
                    const SuiteOptions& options)
{
    // Must come before the expectation is loaded: a case meant to be refused by the compiler has
    // no expected output, and run_rejection_case reports one as an error.
    if (c.build_error)
        return run_rejection_case(c, cache);
    const auto loaded = load_expectation(c, options.status_in_output, options.output_limit);
    if (!loaded.expectation)
        return without_run(c, Verdict::no_expected, loaded.problem, 0);
    const auto& expected = *loaded.expectation;
    const auto start = Clock::now();
    const auto build = cache.build(c);
    const double build_s = seconds_since(start);
    if (!build.ok) {
        auto failed = without_run(c, Verdict::build_failed, build.message, expected.status);
        failed.build_s = build_s;
        return failed;
    }

    ProcessRequest request;
    // The emulator's words come first and the executable last. With no emulator the executable is
    // the only word and runs natively.
    request.argv = toolchain.emulator;
    const auto executable = fs::absolute(build.executable);
    request.argv.push_back(executable.string());
    request.stdin_path = c.input ? c.input->string() : "";
    request.environment = reduced_environment();
    // Thirty years stand for any longer limit, so that the deadline fits the clock.
    const double limit_s = std::min(options.timeout_s, 1e9);
    request.timeout = std::chrono::milliseconds(static_cast<long long>(limit_s * 1000));
    request.output_limit = options.output_limit;
    // The time limit serves twice: as the deadline on the clock and as the bound on CPU time. With
    // a limit of 2.5 s both are 2500 ms.
    request.confinement = {
        Confinement::Kind::program, executable, {}, toolchain.emulator, request.timeout};
    const auto outcome = run_process(request);
    const JudgeOptions judging{options.status_in_output, options.full_diff, options.timeout_s,
                               options.output_limit};
    // The machine check comes before judge(), so that an emulator's own exit status is not
    // compared with the one the case expects.
    auto result = refused_by_emulator(toolchain, build.executable, outcome)
                      ? refusal(c, toolchain, outcome, expected.status)
                      : judge(c.name, expected, outcome, judging);
    if (ran_and_failed(result.verdict) && !outcome.err.empty())
        result.message += (result.message.empty() ? "" : "\n") + stderr_tail(outcome.err);
    // Only a first run that passed is repeated. The repeats use the same request and go straight
    // to judge(), since a passing run has already shown that the executable starts.
    if (options.repeat > 1 && result.verdict == Verdict::passed)
        result = repeat_passed(std::move(result), options.repeat, [&] {
            return judge(c.name, expected, run_process(request), judging);
        });
    // Set last, because the result may have been replaced by the one from the repeats.
    result.build_s = build_s;
    return result;
}

// A case whose build cannot be stored (a full disk) fails alone.
CaseResult run_case_safely(const Case& c, const BuildCache& cache, const Toolchain& toolchain,
                           const SuiteOptions& options)
{
    // An exception that left a worker's thread function would end the whole process, so whatever
    // derives from std::exception becomes this one case's result here.
    try {
        return run_case(c, cache, toolchain, options);
    }
    catch (const std::exception& e) {
        return without_run(c, Verdict::build_failed, e.what(), 0);
    }
}

std::vector<Case> discover(const SuiteOptions& options)
{
    try {
        // The arches of all known targets, not just those of this run.
        std::set<std::string> arches;
        for (const auto& target : known_targets())
            arches.insert(target.arch);
        return discover_cases(options.suite, options.custom_extension, arches);
    }
    catch (const fs::filesystem_error& e) {
        throw SetupError(fmt::format("cannot read the suite {}: {}", options.suite.string(),
                                     e.code().message()));
    }
}

// The cases of the run, which may be none only in a shard.
std::vector<Case> choose_cases(const SuiteOptions& options, std::ostream& err)
{
    const SelectionWords words{options.suite.string(), options.filter_text, options.failed_text};
    // The function of this name with two parameters hides the outer one from plain lookup; the one
    // with four is found through the namespace of its arguments.
    return choose_cases(discover(options), options.selection, words, err);
}

// A case not run, and why.
CaseResult not_run(const Case& c, const SuiteOptions& options)
{
    // An interrupt is named first, even when the failure limit was reached as well.
    const int signal = interrupting_signal();
    return without_run(
        c, Verdict::not_run,
        signal != 0 ? fmt::format("not run: the run was interrupted by {}", signal_name(signal))
                    : fmt::format("not run: the run stopped after {} failures (--max-failures)",
                                  options.max_failures.value_or(0)),
        0);
}

// Fractions of a millisecond are dropped: 1.2345 s gives 1234 ms. The cap of 1e9 s is 1e18 ns,
// which still fits a signed 64-bit count of about 9.2e18.
std::chrono::milliseconds limit_of(double seconds)
{
    // Thirty years stand for any longer limit, so that the deadline fits the clock.
    return std::chrono::milliseconds(static_cast<long long>(std::min(seconds, 1e9) * 1000));
}

BuildSettings build_settings(const SuiteOptions& options)
{
    return {options.compile_command, options.compiler_files, limit_of(options.build_timeout_s)};
}

// The results as they come, for the run's results file.
class ResultsCollector : public RunListener {
public:
    void begin(std::size_t, bool) override {}
    void started(const std::string&, const std::string&, double) override {}
    // Has no lock of its own: workers call it while holding the run's report lock, and the calling
    // thread only once they have been joined.
    void finished(const CaseResult& result, double) override
    {
        seen_.insert({result.name, result.target});
        results_.push_back(result);
    }
    void tick(double) override {}
    void end() override {}
    bool has(const std::string& name, const std::string& target) const
    {
        return seen_.contains({name, target});
    }
    std::vector<CaseResult> take() { return std::move(results_); }

private:
    // Keyed by name and target together, since a case has one result on each target it runs on.
    std::set<std::pair<std::string, std::string>> seen_;
    std::vector<CaseResult> results_;
};

// A case of the run on one of its targets.
struct Item {
    // Indexes into the run's cases and toolchains, which must keep their order while items are in
    // use. The target index also picks the build cache.
    std::size_t case_index;
    std::size_t target;
};

// Each case on each target, in the order of the cases; a case in a folder
// named after a target is that target's alone.
std::vector<Item> items_of(const std::vector<Case>& cases, const std::vector<Toolchain>& toolchains)
{
    // Two cases without a target of their own on two targets give (0,0), (0,1), (1,0), (1,1).
    std::vector<Item> items;
    for (std::size_t i = 0; i < cases.size(); ++i)
        for (std::size_t t = 0; t < toolchains.size(); ++t)
            if (!cases[i].only_target || *cases[i].only_target == toolchains[t].target.arch)
                items.push_back({i, t});
    return items;
}

CaseResult run_item(const Case& c, const BuildCache& cache, const Toolchain& toolchain,
                    const SuiteOptions& options)
{
    const auto& arch = toolchain.target.arch;
    const auto chosen = case_for_target(c, arch);
    auto result = chosen ? run_case_safely(*chosen, cache, toolchain, options)
                         : without_run(c, Verdict::not_run, "no program for " + arch, 0);
    // run_suite looks results up by name and target, so without this the item would seem
    // unfinished and be reported a second time.
    result.target = arch;
    return result;
}

RunResults describe_run(const SuiteOptions& options, const std::vector<Toolchain>& toolchains)
{
    RunResults r;
    r.name = options.name;
    r.vxcheck_version = VXCHECK_VERSION;
    r.target = joined_targets(toolchains);
    r.options = {options.jobs, options.timeout_s, options.status_in_output, options.filter_text,
                 options.shard_text};
    for (const auto& toolchain : toolchains)
        r.versions.push_back({toolchain.target.arch, toolchain.versions});
    r.started = utc_now();
    return r;
}

} // namespace

std::string joined_targets(const std::vector<Toolchain>& toolchains)
{
    std::string text;
    for (const auto& toolchain : toolchains)
        text += (text.empty() ? "" : ",") + toolchain.target.arch;
    return text;
}

fs::path cache_folder(const SuiteOptions& options, std::string_view arch)
{
    return options.cache_dir.empty() ? options.suite / ".vxcheck-cache" / arch : options.cache_dir;
}

SuiteOutcome run_suite(const SuiteOptions& options, const std::vector<Toolchain>& toolchains,
                       std::ostream& out, std::ostream& err, const std::vector<RunListener*>& also)
{
    const auto cases = choose_cases(options, err);
    // One cache for each toolchain, in the same order, so that an item's target index fits both.
    // An empty path stands for running without a stored cache.
    std::vector<std::unique_ptr<BuildCache>> caches;
    for (const auto& toolchain : toolchains)
        caches.push_back(std::make_unique<BuildCache>(
            toolchain, options.no_cache ? fs::path() : cache_folder(options, toolchain.target.arch),
            build_settings(options)));
    const auto items = items_of(cases, toolchains);
    // The cache folders are listed besides the suite because a cache folder chosen by the user may
    // lie outside it.
    std::vector<fs::path> hidden{options.suite};
    for (const auto& toolchain : toolchains)
        hidden.push_back(cache_folder(options, toolchain.target.arch));
    // Has to stay ahead of the workers, as the walls may not be changed while programs run. It may
    // throw SetupError, and no listener has begun by then.
    const auto missing = configure_sandbox(
        {options.sandbox, options.memory_bytes, options.processes, hidden, cases});
    if (!missing.empty())
        out << missing << '\n';

    SuiteOutcome outcome{describe_run(options, toolchains), 0};
    ResultsCollector collector;

    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> failures{0};
    // Guards the calls to the listeners and the count of running workers. Cases are built and run
    // outside it, so they do not hold each other up.
    std::mutex report_lock;
    std::condition_variable worker_ended;
    Progress progress(out, options.terminal, options.verbosity, items.size(),
                      toolchains.size() > 1);
    std::vector<RunListener*> listeners{&progress, &collector};
    listeners.insert(listeners.end(), also.begin(), also.end());
    for (auto* listener : listeners)
        listener->begin(items.size(), toolchains.size() > 1);
    const auto start = Clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    // Asked only between cases: with a limit of 3 and 4 jobs, cases under way at the third failure
    // still finish and are reported.
    const auto stopping = [&] {
        return interrupting_signal() != 0 ||
               (options.max_failures && failures.load() >= *options.max_failures);
    };
    const unsigned jobs = std::max(1u, options.jobs);
    // Must equal the number of threads started below, as the waiting loop ends when it reaches 0.
    // Zero jobs are raised to one.
    unsigned running = jobs;
    auto work = [&] {
        for (;;) {
            if (stopping())
                break;
            // Gives each worker an index no other gets. Each worker may step past the end once,
            // which the next test catches.
            const std::size_t i = next.fetch_add(1);
            if (i >= items.size())
                break;
            const auto& c = cases[items[i].case_index];
            const auto& toolchain = toolchains[items[i].target];
            {
                const std::lock_guard lock(report_lock);
                for (auto* listener : listeners)
                    listener->started(c.name, toolchain.target.arch, elapsed());
            }
            auto result = run_item(c, *caches[items[i].target], toolchain, options);
            // A case that ended after an interrupt may have ended by it.
            if (interrupting_signal() != 0)
                break;
            if (is_failure(result.verdict))
                failures.fetch_add(1);
            const std::lock_guard lock(report_lock);
            for (auto* listener : listeners)
                listener->finished(result, elapsed());
        }
        // Reached by every way out of the loop. Counting down under the lock means the waiting
        // thread cannot miss the change between its test and its wait.
        const std::lock_guard lock(report_lock);
        --running;
        worker_ended.notify_one();
    };
    {
        // Leaving this block joins the threads, so the code after it may use the listeners and the
        // results without the lock.
        std::vector<std::jthread> workers;
        for (unsigned j = 0; j < jobs; ++j)
            workers.emplace_back(work);
        // The progress line's clock goes on while long cases run.
        std::unique_lock lock(report_lock);
        while (running > 0) {
            // Gives up the lock while it waits, so workers can report. It returns after half a
            // second, when a worker ends or for no reason; the loop tests the count again each
            // time.
            worker_ended.wait_for(lock, std::chrono::milliseconds(500));
            for (auto* listener : listeners)
                listener->tick(elapsed());
        }
    }
    // Finds the items never taken and those whose result a worker dropped after an interrupt. The
    // listeners hear of them before end(), so every item gets one finished() call.
    for (const auto& item : items) {
        const auto& c = cases[item.case_index];
        const auto& arch = toolchains[item.target].target.arch;
        if (collector.has(c.name, arch))
            continue;
        auto result = not_run(c, options);
        result.target = arch;
        ++outcome.not_run;
        for (auto* listener : listeners)
            listener->finished(result, elapsed());
    }
    for (auto* listener : listeners)
        listener->end();
    outcome.results.wall_s = std::chrono::duration<double>(Clock::now() - start).count();
    if (const int signal = interrupting_signal())
        outcome.results.interrupted = signal_name(signal);
    outcome.results.cases = collector.take();
    // Results arrive in the order the cases ended, which changes with timing and the number of
    // jobs.
    sort_by_name(outcome.results.cases);
    return outcome;
}

} // namespace vxcheck
