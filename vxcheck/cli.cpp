/*
 * Turns the words after the program's name into work for the run, report, merge and compare
 * commands, and turns how that work ended into an exit status. Each entry point binds CLI11
 * options to local variables, calls parse_arguments, and leaves at once if that gives a status.
 * The work itself then runs inside ending_setup_errors, which makes a SetupError or a file system
 * error one line on the error stream and status 2. For a run, RunArguments carries the raw option
 * values, suite_options and make_selection check and convert them, and run_suite_and_report picks
 * the toolchains, runs the cases and writes the outputs.
 */
#include "cli.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "command_template.hpp"
#include "file_text.hpp"
#include "compare/compare.hpp"
#include "interrupt.hpp"
#include "merge.hpp"
#include "process_runner.hpp"
#include "report/forms.hpp"
#include "report/writers.hpp"
#include "results_json.hpp"
#include "run_outputs.hpp"
#include "run_targets.hpp"
#include "sandbox.hpp"
#include "setup_error.hpp"
#include "suite_run.hpp"

namespace fs = std::filesystem;

namespace vxcheck {

namespace {

// Shared by usage errors and set-up errors, and kept apart from 1, which says that cases failed or
// were not run.
constexpr int status_usage = 2;

// The values as typed, before any check across options. The initial values are the defaults of the
// command line: capture_default_str copies them into the help, so changing one here changes both.
struct RunArguments {
    std::optional<std::string> name;
    std::string suite;
    std::string target{host_arch()};
    std::vector<std::string> vxlib;
    std::string compile;
    std::vector<std::string> compiler_files;
    std::string extension;
    std::string cache;
    bool no_cache = false;
    double build_timeout_s = 60;
    // hardware_concurrency may return 0 when the number is unknown, and max then makes it one job.
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    double timeout_s = 10;
    // 16 shifted by 20 bits is 16777216 bytes, or 16 MiB.
    std::size_t output_limit = 16u << 20;
    bool status_in_output = false;
    bool diff = false;
    std::optional<std::string> filter;
    std::optional<std::string> failed;
    std::optional<std::size_t> max_failures;
    unsigned repeat = 1;
    std::string shard = "1/1";
    // One slot for each entry of run_outputs(), in the same order. add_run_options binds options
    // to the slots by reference, so the size has to be final before that.
    OutputFiles outputs = OutputFiles(run_outputs().size());
    bool quiet = false;
    bool verbose = false;
    std::string sandbox = "auto";
    // 1073741824 bytes, or 1 GiB.
    std::uint64_t memory_limit = std::uint64_t{1} << 30;
    unsigned max_processes = 64;
};

// CLI11 wants argv in reverse order for a vector.
std::vector<std::string> reversed(std::vector<std::string> args)
{
    // The list was taken by value, so the caller's own stays in order.
    std::reverse(args.begin(), args.end());
    return args;
}

// CLI11's own check names the whole range of a double.
const CLI::Validator positive(
    [](std::string& text) {
        double value = 0;
        // The comparison refuses zero, negative numbers and also NaN, which compares false with
        // everything.
        const bool ok = CLI::detail::lexical_cast(text, value) && value > 0;
        // CLI11 takes an empty string from a validator as acceptance and any other text as the
        // error to show.
        return ok ? std::string() : "expected a positive number, found \"" + text + "\"";
    },
    "POSITIVE");

// CLI11 keeps references to the fields of `a` and fills them when the words are parsed, so `a`
// must stay where it is and outlive the parse. Rules that one option can check alone, or that tie
// it simply to another, are set here; the rest wait for suite_options and make_selection.
void add_run_options(CLI::App& app, RunArguments& a)
{
    app.add_option("suite", a.suite, "The folder of cases")->required();
    app.add_option("--name", a.name, "The run's label, carried by its results and reports")
        ->check(CLI::Validator(
            [](const std::string& text) {
                return text.empty() ? std::string("expected a label, found an empty one")
                                    : std::string();
            },
            "LABEL"));
    app.add_option(
           "--target", a.target,
           "The Debian architectures to run on, ','-separated, or all those whose tools are installed (" +
               target_names() + ")")
        ->capture_default_str();
    // An option bound to a vector may otherwise go on taking words: in `--vxlib DIR SUITE -q` it
    // could take SUITE as a second folder. With one value each time, several folders need the
    // option repeated.
    app.add_option(
           "--vxlib", a.vxlib,
           "vxlib's prefix or build tree, instead of the installed one; ARCH=DIR for one of several targets")
        ->allow_extra_args(false);
    // The option is kept so that --compiler-files can require it: giving the files without the
    // command is a usage error.
    const auto compile = app.add_option(
        "--compile", a.compile, "Command that makes {out} (assembly) from {src} for {target}");
    app.add_option(
           "--compiler-files", a.compiler_files,
           "The files of the --compile command's compiler: with them a rerun starts no compiler")
        ->needs(compile);
    // That --ext and --compile come together is not checked here but in compile_command.
    app.add_option("--ext", a.extension, "The extension of the sources --compile builds");
    // Kept so that --no-cache can exclude it: naming a cache and refusing one is a usage error.
    const auto cache = app.add_option("--cache", a.cache,
                                      "The build cache (default: SUITE/.vxcheck-cache/TARGET)");
    app.add_flag("--no-cache", a.no_cache, "Build afresh and keep nothing")->excludes(cache);
    app.add_option("--build-timeout", a.build_timeout_s, "Seconds a case's build may take")
        ->capture_default_str()
        ->check(positive);
    app.add_option("-j,--jobs", a.jobs, "Cases run at a time")
        ->capture_default_str()
        ->check(positive);
    app.add_option("--timeout", a.timeout_s, "Seconds a case may take")
        ->capture_default_str()
        ->check(positive);
    // AsSizeValue rewrites the text to a plain number before it is converted, with units in steps
    // of 1024 because of the `false`: 4kb becomes 4096.
    app.add_option("--output-limit", a.output_limit, "Bytes a case may write on each stream")
        ->capture_default_str()
        ->transform(CLI::AsSizeValue(false));
    app.add_flag("--status-in-output", a.status_in_output,
                 "The exit status is the last line of NAME.out");
    app.add_flag("--diff", a.diff, "A whole unified diff of each wrong output");
    app.add_option("--filter", a.filter,
                   "Only the cases whose name matches this regular expression");
    app.add_option("--failed", a.failed, "Only the cases that failed in this results file");
    app.add_option("--repeat", a.repeat,
                   "Runs of each passed case, keeping the least and the median time")
        ->check(positive);
    app.add_option("--max-failures", a.max_failures, "Stop starting cases after this many failures")
        ->check(positive);
    // Taken as plain text here; parse_shard reads it in make_selection, after the command line has
    // been accepted.
    app.add_option("--shard", a.shard, "Run the K-th of N stable parts of the suite")
        ->capture_default_str();
    // The index ties each option to its slot: a.outputs[i] belongs to outputs[i], so both must
    // come from the same list in the same order.
    const auto outputs = run_outputs();
    for (std::size_t i = 0; i < outputs.size(); ++i)
        app.add_option(std::string(outputs[i].option), a.outputs[i], std::string(outputs[i].help));
    app.add_flag("-q,--quiet", a.quiet, "Only failures and the summary");
    app.add_flag("-v,--verbose", a.verbose, "A line for every case");
    // suite_options dereferences the parsed mode without a test and relies on this list. A word
    // added here must also be one that parse_sandbox_mode knows.
    app.add_option("--sandbox", a.sandbox,
                   "Walls around the programs and the compile command: auto, on or off")
        ->capture_default_str()
        ->check(CLI::IsMember({"auto", "on", "off"}));
    app.add_option("--memory-limit", a.memory_limit, "Bytes of memory a sandboxed case may take")
        ->capture_default_str()
        ->transform(CLI::AsSizeValue(false));
    app.add_option("--max-processes", a.max_processes,
                   "Processes a sandboxed case may have at once")
        ->capture_default_str()
        ->check(CLI::Range(1u, 1u << 20));
    app.set_version_flag("--version", VXCHECK_VERSION);
}

// The names a rerun takes: those that did not pass, the cases not run
// among them.  Results of another target are another run's.
std::set<std::string> names_to_rerun(const std::string& file, std::string& targets)
{
    const auto before = read_results_file(file);
    // Set even when no case needs a rerun, since the caller compares the targets either way.
    targets = before.target;
    // A set, so a name that failed on several targets is kept once.
    std::set<std::string> names;
    for (const auto& c : before.cases)
        if (c.verdict != Verdict::passed)
            names.insert(c.name);
    return names;
}

// The targets of --failed's results go to `failed_targets`, to be checked
// against the run's once these are known.
Selection make_selection(const RunArguments& a, std::string& failed_targets)
{
    // Without --failed, `failed_targets` is left as it was, so the caller may look at it only when
    // a.failed is set.
    Selection selection;
    if (a.filter) {
        try {
            // The pattern is compiled once, in the POSIX extended grammar. A regex_error has to
            // become a SetupError here, because ending_setup_errors does not catch it.
            selection.filter.emplace(*a.filter, std::regex::extended);
        }
        catch (const std::regex_error& e) {
            throw SetupError(fmt::format(
                "--filter: expected a regular expression, found \"{}\" ({})", *a.filter, e.what()));
        }
    }
    if (a.failed)
        selection.only = names_to_rerun(*a.failed, failed_targets);
    selection.shard = parse_shard(a.shard);
    return selection;
}

// Gives the command as words with the placeholders still in them, or an empty list when no compile
// command was asked for.
std::vector<std::string> compile_command(const RunArguments& a)
{
    // True when exactly one of the two is empty, so --ext alone is refused just as --compile alone
    // is. Past this test, one empty value means that both are.
    if (a.compile.empty() != a.extension.empty())
        throw SetupError(
            "--compile and --ext go together: the command, and the extension of its sources");
    if (a.compile.empty())
        return {};
    try {
        auto words = split_words(a.compile);
        // The result is dropped: the call is made for its exception, so that an unknown name such
        // as {source} is refused before any case starts.
        substitute(words, {{"src", ""}, {"out", ""}, {"target", ""}}); // placeholders checked now
        // A command of nothing but blanks is not an empty string, yet it splits into no words. The
        // throw is caught just below and reported like a bad quote or placeholder.
        if (words.empty())
            throw std::invalid_argument("no words");
        return words;
    }
    catch (const std::invalid_argument& e) {
        // Doubled braces are how fmt prints a single one, so the message shows {src}, {out} and
        // {target}.
        throw SetupError(fmt::format(
            "--compile: expected a command with {{src}}, {{out}}, {{target}}, found {}", e.what()));
    }
}

// Fills everything but the selection, which run_suite_and_report adds afterwards from
// make_selection.
SuiteOptions suite_options(const RunArguments& a, bool terminal)
{
    if (!fs::is_directory(a.suite))
        throw SetupError(fmt::format("expected a folder of cases, found \"{}\"", a.suite));
    SuiteOptions o;
    o.name = a.name;
    o.suite = a.suite;
    o.cache_dir = a.cache;
    o.compile_command = compile_command(a);
    o.compiler_files.assign(a.compiler_files.begin(), a.compiler_files.end());
    o.build_timeout_s = a.build_timeout_s;
    o.no_cache = a.no_cache;
    // Discovery wants the extension without its dot, so `--ext .foo` and `--ext foo` both give
    // "foo".
    o.custom_extension = a.extension.starts_with(".") ? a.extension.substr(1) : a.extension;
    o.jobs = a.jobs;
    o.timeout_s = a.timeout_s;
    o.output_limit = a.output_limit;
    o.status_in_output = a.status_in_output;
    o.full_diff = a.diff;
    o.filter_text = a.filter;
    o.failed_text = a.failed;
    o.shard_text = a.shard;
    o.max_failures = a.max_failures;
    o.repeat = a.repeat;
    // --quiet wins when both flags are given.
    o.verbosity = a.quiet ? Verbosity::quiet : a.verbose ? Verbosity::verbose : Verbosity::normal;
    o.terminal = terminal;
    // Parsing has let through only auto, on and off, which is what the bare dereference counts on.
    o.sandbox = *parse_sandbox_mode(a.sandbox);
    o.memory_bytes = a.memory_limit;
    o.processes = a.max_processes;
    return o;
}

// 1 when a case failed, or the run stopped before it ran every case: a run
// passes only when all its cases did.  A case with no program for one of
// the targets is not run there, and fails nothing.
int cases_status(const SuiteOutcome& outcome)
{
    // The conditional binds last, so this reads as (failure or not run) ? 1 : 0. Three passed
    // cases with two not run give 1.
    return any_failure(outcome.results.cases) || outcome.not_run > 0 ? 1 : 0;
}

// A merged run passes only when all its cases did and none was left out.
int merged_status(const RunResults& results)
{
    // Counted from the verdicts, since merged results come without the not_run count that a
    // SuiteOutcome has. none_of is true for an empty list.
    const bool all_ran =
        std::none_of(results.cases.begin(), results.cases.end(),
                     [](const CaseResult& c) { return c.verdict == Verdict::not_run; });
    return any_failure(results.cases) || !all_ran ? 1 : 0;
}

// Why some cases were not run, under the summary.
std::string not_run_line(const SuiteOutcome& outcome, const RunArguments& a)
{
    if (outcome.not_run == 0)
        return "";
    // An interrupt is named first, even if --max-failures was given too. The last return reads
    // *a.max_failures unguarded, so it relies on that limit being the only other reason for cases
    // not run; a new reason needs its own branch before it.
    if (outcome.results.interrupted)
        return fmt::format("interrupted by {}: {} cases not run\n", *outcome.results.interrupted,
                           outcome.not_run);
    return fmt::format("stopped after {} failures: {} cases not run\n", *a.max_failures,
                       outcome.not_run);
}

// The run's toolchains; with --target all, a line on `err` names the
// targets left out for want of their tools.
std::vector<Toolchain> run_toolchains(const RunArguments& a, const SuiteOptions& options,
                                      std::ostream& err)
{
    const auto targets = parse_target_list(a.target);
    std::vector<std::string> left_out;
    // Only the exact word "all" sets the third argument. The callback passes each target's own
    // cache folder, or none with --no-cache, and the names left out come back through `left_out`.
    auto toolchains = find_toolchains(
        targets, vxlib_dirs(targets, a.vxlib), a.target == "all",
        [&](const Target& target, const std::optional<fs::path>& dir) {
            return find_toolchain(target, dir,
                                  options.no_cache
                                      ? std::nullopt
                                      : std::optional(cache_folder(options, target.arch)));
        },
        left_out);
    if (!left_out.empty()) {
        std::string names;
        // The separator goes before every name but the first.
        for (const auto& arch : left_out)
            names += (names.empty() ? "" : ", ") + arch;
        err << fmt::format("vxcheck: --target all: {} left out, without their tools: {}\n",
                           left_out.size(), names);
    }
    return toolchains;
}

// The order matters: arguments are checked and toolchains found before any case starts, the
// streamed outputs are finished before the summary is shown, and the files written at the end come
// after that.
int run_suite_and_report(const RunArguments& a, std::ostream& out, std::ostream& err, bool terminal)
{
    auto options = suite_options(a, terminal);
    std::string failed_targets;
    options.selection = make_selection(a, failed_targets);
    // The targets are known only now, as --target all depends on the tools installed, so the check
    // of --failed's targets has to follow this call.
    const auto toolchains = run_toolchains(a, options, err);
    // Results of other targets are another run's.
    if (a.failed && failed_targets != joined_targets(toolchains))
        throw SetupError(fmt::format("--failed: {} holds results for {}, not for {}", *a.failed,
                                     failed_targets, joined_targets(toolchains)));
    // Set up before run_suite starts any case; the interrupt is asked about again at the end, for
    // the exit status.
    disable_core_dumps();
    become_subreaper();
    stop_cases_on_interrupt();
    StreamedOutputs streams(a.outputs, out);
    // With a stream on standard output, what a person reads goes to standard error.
    auto& display = streams.on_standard_output() ? err : out;
    const auto outcome = run_suite(options, toolchains, display, err, streams.listeners());
    // Ends the streams before the summary, so that nothing streamed follows it.
    streams.finish();
    const auto& results = outcome.results;
    display << summary(results.cases, results.wall_s, 5, toolchains.size() > 1)
            << not_run_line(outcome, a);
    // With a single target the table would only repeat the summary.
    if (toolchains.size() > 1) {
        std::vector<std::string> arches;
        for (const auto& toolchain : toolchains)
            arches.push_back(toolchain.target.arch);
        display << target_table(results.cases, arches, terminal);
    }
    // Pushes the summary out first, so that it is already shown if writing a file below throws.
    display.flush();
    // The given name, else the last part of the suite's path: "tests/basic" gives "basic". A path
    // without a last part, such as "/", leaves an empty label, and "run" stands in for it.
    const auto label =
        results.name.value_or(fs::path(a.suite).lexically_normal().filename().string());
    write_ended_outputs(a.outputs, {results, label.empty() ? "run" : label});
    // Asked after the outputs are written, so an interrupted run still leaves its files. The
    // status follows the shell's convention and goes before that of the cases: SIGINT, signal 2,
    // gives 130.
    if (const int signal = interrupting_signal())
        return 128 + signal;
    return cases_status(outcome);
}

// A usage error in one line, with status 2; --help and --version are
// written to standard output with status 0.
int usage_error(CLI::App& app, const CLI::ParseError& e, std::ostream& out, std::ostream& err)
{
    // Replaces CLI11's own message, so that an error takes one line, led by the command's name.
    app.failure_message([](const CLI::App* failed, const CLI::Error& error) {
        return fmt::format("{}: {}\n", failed->get_name(), error.what());
    });
    // exit prints the help, the version or the error, and returns 0 for the first two. CLI11 has a
    // different code for each kind of error, and the next line folds them all into 2.
    const int code = app.exit(e, out, err);
    return code == 0 ? 0 : status_usage;
}

// Reads the words into the app's options; on a usage error, --help or
// --version, the status to end with.
std::optional<int> parse_arguments(CLI::App& app, const std::vector<std::string>& args,
                                   std::ostream& out, std::ostream& err)
{
    try {
        auto words = reversed(args);
        app.parse(words);
        // No value means go on. The callers test whether there is a status, not what it is, so the
        // 0 of --help still ends the command.
        return std::nullopt;
    }
    catch (const CLI::ParseError& e) {
        return usage_error(app, e, out, err);
    }
}

// A set-up error ends the command in one line, with status 2, and so does
// a file system's refusal that no step turned into one.
template <class Command>
int ending_setup_errors(std::ostream& err, Command command)
{
    // Any other exception passes through, so a step that can throw one must turn it into a
    // SetupError itself, as make_selection does for a bad pattern.
    try {
        return command();
    }
    catch (const SetupError& e) {
        err << "vxcheck: " << e.what() << "\n";
        return status_usage;
    }
    catch (const fs::filesystem_error& e) {
        // A folder that cannot be searched, met outside the steps that name their files.
        err << "vxcheck: " << e.path1().string() << ": " << e.code().message() << "\n";
        return status_usage;
    }
}

} // namespace

// The status is 0 once the report is written, whatever the verdicts in it.
int report_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    CLI::App app(
        "Joins the results of several runs into one matrix of cases by runs, with a score for each run",
        "vxcheck report");
    std::vector<std::string> inputs;
    std::optional<std::string> weights_file;
    const auto forms = report_forms();
    // Sized before the loop below binds an option to each element; growing it later would leave
    // those references dangling.
    std::vector<std::optional<std::string>> outputs(forms.size());
    app.add_option("results", inputs, "[LABEL=]RESULTS.json: each run's results, labelled")
        ->required();
    app.add_option("--weights", weights_file,
                   "Lines of PATTERN POINTS: a case's points, by a glob on its name");
    for (std::size_t i = 0; i < forms.size(); ++i)
        app.add_option(std::string(forms[i].option), outputs[i], std::string(forms[i].help));
    if (const auto status = parse_arguments(app, args, out, err))
        return *status;
    return ending_setup_errors(err, [&] {
        // Every results file is read before anything is written, so one that cannot be read leaves
        // no partial set of reports.
        std::vector<LabelledRun> runs;
        for (const auto& input : inputs)
            runs.push_back(read_labelled_run(parse_run_argument(input)));
        const auto weights =
            weights_file ? std::optional(read_weights_file(*weights_file)) : std::nullopt;
        const auto grade = grade_runs(std::move(runs), weights);
        // A slot is set only when its option was given. The files come before the text, so if
        // writing one throws, nothing is printed on `out`.
        for (std::size_t i = 0; i < forms.size(); ++i)
            if (outputs[i])
                write_file(*outputs[i], forms[i].write(grade));
        out << report_text(grade);
        return 0;
    });
}

// `terminal` is handed in by the caller, not found out here; it reaches the suite's options and
// the table of targets.
int run_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             bool terminal)
{
    CLI::App app("Runs a suite of test programs on a target and checks their output", "vxcheck");
    RunArguments a;
    add_run_options(app, a);
    if (const auto status = parse_arguments(app, args, out, err))
        return *status;
    return ending_setup_errors(err, [&] { return run_suite_and_report(a, out, err, terminal); });
}

int merge_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    CLI::App app("Joins the results of a suite's shards", "vxcheck merge");
    std::vector<std::string> inputs;
    std::string output;
    app.add_option("results", inputs, "The shards' results files")->required();
    app.add_option("-o,--output", output, "The joined results file")->required();
    if (const auto status = parse_arguments(app, args, out, err))
        return *status;
    return ending_setup_errors(err, [&] {
        // Each part keeps the name of its file beside its results.
        std::vector<MergePart> parts;
        for (const auto& input : inputs)
            parts.push_back({input, read_results_file(input)});
        const auto merged = merge_results(std::move(parts));
        // Written before the status is worked out, so the joined file is there even when the
        // command ends with 1.
        write_results_file(output, merged);
        return merged_status(merged);
    });
}

// The status tells only whether the comparison was made: slower cases or changed verdicts still
// give 0.
int compare_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    CLI::App app(
        "Compares the results of two runs: time ratios per case, their geometric mean, "
        "changed verdicts, the biggest speed-ups and slow-downs.  Only cases that passed in "
        "both runs are timed; a case's time is its timer report's TOTAL when both runs have "
        "one of at least 100 us, else its wall time.",
        "vxcheck compare");
    // Its initial values are the defaults: ten entries for --top, and empty paths for --svg and
    // --html, which mean that neither file is written.
    CompareRequest request;
    app.add_option("OLD", request.old_path, "Results file (--json) of the earlier run")->required();
    app.add_option("NEW", request.new_path, "Results file (--json) of the later run")->required();
    app.add_option("--svg", request.svg_path,
                   "Also draw the ratios, sorted, on a log scale, into this SVG file");
    app.add_option("--html", request.html_path,
                   "Also write both runs' report, one self-contained HTML page, into this file");
    app.add_option("--top", request.top, "How many speed-ups and slow-downs to list")
        ->capture_default_str();
    app.add_flag("--timer-only", request.options.timer_only,
                 "Only the cases with a timer report of at least 100 us in both runs");
    if (const auto status = parse_arguments(app, args, out, err))
        return *status;
    return ending_setup_errors(err, [&] {
        compare_files(request, out);
        return 0;
    });
}

} // namespace vxcheck
