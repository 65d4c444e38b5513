#include "results_json.hpp"

#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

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

json case_to_json(const CaseResult& c)
{
    return {
        {"name", c.name},
        {"verdict", verdict_name(c.verdict)},
        {"status", optional_value(c.status)},
        {"expected_status", c.expected_status},
        {"signal", optional_value(c.signal)},
        {"report_us", optional_value(c.report_us)},
        {"wall_s", c.wall_s},
        {"cpu_s", c.cpu_s},
        {"stdout_bytes", c.stdout_bytes},
        {"stderr_bytes", c.stderr_bytes},
        {"message", c.message},
    };
}

CaseResult case_from_json(const json& j)
{
    CaseResult c;
    c.name = j.at("name").get<std::string>();
    const auto verdict = parse_verdict(j.at("verdict").get<std::string>());
    if (!verdict)
        throw std::invalid_argument("an unknown verdict \"" + j.at("verdict").get<std::string>() + "\"");
    c.verdict = *verdict;
    c.status = optional_field<int>(j, "status");
    c.expected_status = j.value("expected_status", 0);
    c.signal = optional_field<std::string>(j, "signal");
    c.report_us = optional_field<std::int64_t>(j, "report_us");
    c.wall_s = j.value("wall_s", 0.0);
    c.cpu_s = j.value("cpu_s", 0.0);
    c.stdout_bytes = j.value("stdout_bytes", std::size_t{0});
    c.stderr_bytes = j.value("stderr_bytes", std::size_t{0});
    c.message = j.value("message", std::string());
    return c;
}

} // namespace

std::string results_to_json(const RunResults& r)
{
    json cases = json::array();
    for (const auto& c : r.cases)
        cases.push_back(case_to_json(c));
    const json j = {
        {"name", optional_value(r.name)},
        {"vxcheck_version", r.vxcheck_version},
        {"target", r.target},
        {"options",
         {{"jobs", r.options.jobs},
          {"timeout_s", r.options.timeout_s},
          {"status_in_output", r.options.status_in_output},
          {"filter", optional_value(r.options.filter)},
          {"shard", r.options.shard}}},
        {"versions",
         {{"compiler", r.versions.compiler},
          {"emulator", r.versions.emulator},
          {"vxlib", r.versions.vxlib}}},
        {"started", r.started},
        {"wall_s", r.wall_s},
        {"cases", cases},
    };
    // A program's bytes need not be UTF-8; they are replaced, not refused.
    return j.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

RunResults results_from_json(const std::string& text, const std::string& origin)
{
    try {
        const auto j = json::parse(text);
        RunResults r;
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
        if (j.contains("versions")) {
            const auto& v = j.at("versions");
            r.versions = {v.value("compiler", std::string()), v.value("emulator", std::string()),
                          v.value("vxlib", std::string())};
        }
        r.started = j.value("started", std::string());
        r.wall_s = j.value("wall_s", 0.0);
        for (const auto& c : j.at("cases"))
            r.cases.push_back(case_from_json(c));
        return r;
    } catch (const std::exception& e) {
        throw SetupError(fmt::format("{}: expected vxcheck results, {}", origin, e.what()));
    }
}

RunResults read_results_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SetupError(fmt::format("{}: cannot be read", path.string()));
    std::ostringstream text;
    text << in.rdbuf();
    return results_from_json(text.str(), path.string());
}

void write_results_file(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out)
        throw SetupError(fmt::format("{}: cannot be written", path.string()));
}

} // namespace vxcheck
