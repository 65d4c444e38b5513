#include "results_json.hpp"

#include <fstream>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "name_spelling.hpp"
#include "setup_error.hpp"

using json = nlohmann::ordered_json;

namespace vxcheck {

namespace {

template <typename T>
json optional_value(const std::optional<T>& value)
{
    return value ? json(*value) : json(nullptr);
}

template <typename T>
std::optional<T> optional_field(const json& object, const char* name)
{
    if (!object.contains(name) || object.at(name).is_null())
        return std::nullopt;
    return object.at(name).get<T>();
}

json spread_to_json(const TimeSpread& spread)
{
    return {{"min", spread.min}, {"median", spread.median}};
}

TimeSpread spread_from_json(const json& j)
{
    return {j.at("min").get<double>(), j.at("median").get<double>()};
}

// Only a repeated case has the member, so that other results keep their form.
void add_repeated(json& j, const std::optional<RepeatedTimes>& repeated)
{
    if (!repeated)
        return;
    j["repeat"] = {
        {"runs", repeated->runs},
        {"wall_s", spread_to_json(repeated->wall_s)},
        {"cpu_s", spread_to_json(repeated->cpu_s)},
        {"report_us", repeated->report_us ? spread_to_json(*repeated->report_us) : json(nullptr)},
    };
}

std::optional<RepeatedTimes> repeated_from_json(const json& j)
{
    if (!j.contains("repeat") || j.at("repeat").is_null())
        return std::nullopt;
    const auto& r = j.at("repeat");
    RepeatedTimes times{r.at("runs").get<unsigned>(), spread_from_json(r.at("wall_s")),
                        spread_from_json(r.at("cpu_s")), std::nullopt};
    if (!r.at("report_us").is_null())
        times.report_us = spread_from_json(r.at("report_us"));
    return times;
}

json case_to_json(const CaseResult& c)
{
    json j = {
        {"name", spelled_name(c.name)},
        {"target", c.target},
        {"verdict", verdict_name(c.verdict)},
        {"status", optional_value(c.status)},
        {"expected_status", c.expected_status},
        {"signal", optional_value(c.signal)},
        {"report_us", optional_value(c.report_us)},
        {"build_s", c.build_s},
        {"wall_s", c.wall_s},
        {"cpu_s", c.cpu_s},
        {"stdout_bytes", c.stdout_bytes},
        {"stderr_bytes", c.stderr_bytes},
        {"message", c.message},
    };
    add_repeated(j, c.repeated);
    return j;
}

// A time that a clock measured: never below 0.
double time_field(const json& j, const char* name, const std::string& case_name)
{
    const double value = j.value(name, 0.0);
    if (value < 0)
        throw std::invalid_argument(fmt::format("found a {} of {} in the case \"{}\"", name, value,
                                                spelled_name(case_name)));
    return value;
}

// A name and a target are the key of a run's case.
void check_names_unique(const std::vector<CaseResult>& cases)
{
    std::set<std::pair<std::string_view, std::string_view>> keys;
    for (const auto& c : cases)
        if (!keys.emplace(c.target, c.name).second)
            throw std::invalid_argument(
                fmt::format("found the case \"{}\" twice", spelled_name(c.name)));
}

CaseResult case_from_json(const json& j)
{
    CaseResult c;
    const auto spelling = j.at("name").get<std::string>();
    auto name = name_from_spelling(spelling);
    if (!name)
        throw std::invalid_argument(
            fmt::format("a name spelled with \\\\ and \\xNN escapes, found \"{}\"", spelling));
    c.name = std::move(*name);
    c.target = j.value("target", std::string());
    const auto verdict = parse_verdict(j.at("verdict").get<std::string>());
    if (!verdict)
        throw std::invalid_argument("an unknown verdict \"" + j.at("verdict").get<std::string>() +
                                    "\"");
    c.verdict = *verdict;
    c.status = optional_field<int>(j, "status");
    c.expected_status = j.value("expected_status", 0);
    c.signal = optional_field<std::string>(j, "signal");
    c.report_us = optional_field<std::int64_t>(j, "report_us");
    c.build_s = j.value("build_s", 0.0);
    c.wall_s = time_field(j, "wall_s", c.name);
    c.cpu_s = time_field(j, "cpu_s", c.name);
    c.stdout_bytes = j.value("stdout_bytes", std::size_t{0});
    c.stderr_bytes = j.value("stderr_bytes", std::size_t{0});
    c.message = j.value("message", std::string());
    c.repeated = repeated_from_json(j);
    return c;
}

} // namespace

namespace {

// A program's bytes need not be UTF-8; in a message they are replaced, not refused.
std::string dumped(const json& j)
{
    return j.dump(2, ' ', false, json::error_handler_t::replace);
}

json versions_to_json(const Versions& v)
{
    return {{"compiler", v.compiler}, {"emulator", v.emulator}, {"vxlib", v.vxlib}};
}

Versions versions_from_json(const json& v)
{
    return {v.value("compiler", std::string()), v.value("emulator", std::string()),
            v.value("vxlib", std::string())};
}

// "versions" holds the first target's, for readers that know of one target;
// beside it "target_versions" holds each target's by its name.
void add_versions(json& j, const std::vector<TargetVersions>& versions)
{
    j["versions"] = versions_to_json(versions.empty() ? Versions{} : versions.front().versions);
    if (versions.size() < 2)
        return;
    json by_target = json::object();
    for (const auto& [target, v] : versions)
        by_target[target] = versions_to_json(v);
    j["target_versions"] = std::move(by_target);
}

// Results without "target_versions" hold the versions of their first
// target only.
std::vector<TargetVersions> versions_from_run(const json& j, const std::string& targets)
{
    if (j.contains("target_versions")) {
        std::vector<TargetVersions> versions;
        for (const auto& [target, v] : j.at("target_versions").items())
            versions.push_back({target, versions_from_json(v)});
        return versions;
    }
    if (!j.contains("versions"))
        return {};
    return {{targets.substr(0, targets.find(',')), versions_from_json(j.at("versions"))}};
}

// Everything but the cases.
json run_to_json(const RunResults& r)
{
    json j = {
        {"name", optional_value(r.name)},
        {"vxcheck_version", r.vxcheck_version},
        {"target", r.target},
        {"options",
         {{"jobs", r.options.jobs},
          {"timeout_s", r.options.timeout_s},
          {"status_in_output", r.options.status_in_output},
          {"filter", optional_value(r.options.filter)},
          {"shard", r.options.shard}}},
    };
    add_versions(j, r.versions);
    j["started"] = r.started;
    j["wall_s"] = r.wall_s;
    j["interrupted"] = optional_value(r.interrupted);
    return j;
}

void run_from_json(const json& j, RunResults& r)
{
    r.name = optional_field<std::string>(j, "name");
    r.vxcheck_version = j.value("vxcheck_version", std::string());
    r.target = j.value("target", std::string());
    if (j.contains("options")) {
        const auto& o = j.at("options");
        r.options.jobs = o.value("jobs", 1u);
        r.options.timeout_s = o.value("timeout_s", 10.0);
        r.options.status_in_output = o.value("status_in_output", false);
        r.options.filter = optional_field<std::string>(o, "filter");
        r.options.shard = o.value("shard", std::string("1/1"));
    }
    r.versions = versions_from_run(j, r.target);
    r.started = j.value("started", std::string());
    r.wall_s = j.value("wall_s", 0.0);
    r.interrupted = optional_field<std::string>(j, "interrupted");
}

// Each case is read as soon as its object ends and dropped from the
// document, so that a results file of many cases is never held twice.
RunResults read_results(std::istream& in)
{
    RunResults r;
    bool in_cases = false;
    const json::parser_callback_t take_cases = [&](int depth, json::parse_event_t event,
                                                   json& parsed) {
        if (depth == 1 && event == json::parse_event_t::key)
            in_cases = parsed == "cases";
        if (in_cases && depth == 2 && event == json::parse_event_t::object_end) {
            r.cases.push_back(case_from_json(parsed));
            return false;
        }
        return true;
    };
    const auto j = json::parse(in, take_cases);
    if (!j.is_object())
        throw std::invalid_argument("found no object");
    if (!j.at("cases").is_array() || !j.at("cases").empty())
        throw std::invalid_argument("expected \"cases\" to be an array of objects");
    run_from_json(j, r);
    // Results of a run of one target need not name it in every case.
    for (auto& c : r.cases)
        if (c.target.empty())
            c.target = r.target;
    check_names_unique(r.cases);
    return r;
}

} // namespace

void write_results(std::ostream& out, const RunResults& r)
{
    auto run = dumped(run_to_json(r));
    run.resize(run.size() - 2); // the closing "\n}"
    out << run << ",\n  \"cases\": [";
    const char* separator = "\n    ";
    for (const auto& c : r.cases) {
        std::string item = dumped(case_to_json(c));
        out << separator;
        for (char byte : item)
            byte == '\n' ? out << "\n    " : out << byte;
        separator = ",\n    ";
    }
    out << (r.cases.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

std::string results_to_json(const RunResults& r)
{
    std::ostringstream out;
    write_results(out, r);
    return out.str();
}

RunResults results_from_json(std::istream& in, const std::string& origin)
{
    try {
        return read_results(in);
    }
    catch (const std::exception& e) {
        throw SetupError(fmt::format("{}: expected vxcheck results, {}", origin, e.what()));
    }
}

RunResults results_from_json(const std::string& text, const std::string& origin)
{
    std::istringstream in(text);
    return results_from_json(in, origin);
}

RunResults read_results_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SetupError(fmt::format("{}: cannot be read", path.string()));
    return results_from_json(in, path.string());
}

namespace {

template <class Write>
void write_file_checked(const std::filesystem::path& path, Write write)
{
    std::ofstream out(path, std::ios::binary);
    write(out);
    out.close();
    if (!out)
        throw SetupError(fmt::format("{}: cannot be written", path.string()));
}

} // namespace

void write_results_file(const std::filesystem::path& path, const std::string& text)
{
    write_file_checked(path, [&](std::ostream& out) { out << text; });
}

void write_results_file(const std::filesystem::path& path, const RunResults& results)
{
    write_file_checked(path, [&](std::ostream& out) { write_results(out, results); });
}

} // namespace vxcheck
