// Reading the parts of a results file that a comparison needs, with one
// clear line for anything else.
#include "compare.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "results.hpp"

namespace vxcheck {
namespace {

using nlohmann::json;

// Scalars are shown as written; a whole object or array by its kind.
std::string describe(const json& found) {
    return found.is_structured() ? std::string(found.type_name()) : found.dump();
}

// Every message has the same form, for instance: case "a": "wall_s": expected a number of at least
// 0, found -1.
[[noreturn]] void fail(const std::string& where, std::string_view expected, const json& found) {
    throw std::runtime_error(fmt::format("{}: expected {}, found {}", where, expected, describe(found)));
}

// The result refers into the document and is valid only as long as that is. Callers check first
// that they have an object.
const json& member(const json& object, const char* key, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end())
        throw std::runtime_error(fmt::format("{}: expected \"{}\", found no such member", where, key));
    return *it;
}

std::string text_member(const json& object, const char* key, const std::string& where) {
    const json& value = member(object, key, where);
    if (!value.is_string()) fail(fmt::format("{}: \"{}\"", where, key), "a string", value);
    return value.get<std::string>();
}

// Optional descriptive members of the run: absent or null reads as empty.
std::string optional_text(const json& object, const char* key) {
    // A value of any other type reads as empty as well and raises no error, unlike the members a
    // comparison depends on.
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double time_member(const json& object, const char* key, const std::string& where) {
    const json& value = member(object, key, where);
    // The type is tested first, because get<double>() on a string would throw the library's own
    // exception instead of this message.
    if (!value.is_number() || value.get<double>() < 0)
        fail(fmt::format("{}: \"{}\"", where, key), "a number of at least 0", value);
    return value.get<double>();
}

// Only an absent or null member gives no value; a text or a negative number still fails in
// time_member.
std::optional<double> optional_time_member(const json& object, const char* key, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    return time_member(object, key, where);
}

CaseTimes read_case(const json& item, std::size_t index) {
    // Until the name is read, the index is all that can identify the case in a message; after that
    // its name does.
    std::string where = fmt::format("cases[{}]", index);
    if (!item.is_object()) fail(where, "an object", item);
    CaseTimes times;
    times.name = text_member(item, "name", where);
    where = fmt::format("case \"{}\"", times.name);
    times.verdict = text_member(item, "verdict", where);
    // The parsed verdict is used only as a check, and the text itself is kept. verdict_list()
    // supplies what the message says was expected.
    if (!parse_verdict(times.verdict))
        fail(where + ": \"verdict\"", verdict_list(), item["verdict"]);
    times.report_us = optional_time_member(item, "report_us", where);
    times.wall_s = time_member(item, "wall_s", where);
    return times;
}

RunTimes read_run(const json& document) {
    if (!document.is_object()) fail("the top level", "an object", document);
    const json& cases = member(document, "cases", "the top level");
    if (!cases.is_array()) fail("\"cases\"", "an array", cases);
    RunTimes run;
    run.target = optional_text(document, "target");
    run.started = optional_text(document, "started");
    std::set<std::string> names;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        run.cases.push_back(read_case(cases[i], i));
        // insert() reports false for a name it already holds, so no two cases of a run share a
        // name. The index in the message is that of the later one.
        if (!names.insert(run.cases.back().name).second)
            throw std::runtime_error(fmt::format("cases[{}]: expected a new name, found \"{}\" again", i,
                                                 run.cases.back().name));
    }
    return run;
}

// The library's messages start with an identifier in brackets that says
// nothing to a user.
std::string without_exception_id(const char* what) {
    std::string_view text = what;
    if (auto end = text.find("] "); !text.empty() && text.front() == '[' && end != text.npos)
        text.remove_prefix(end + 2);
    return std::string(text);
}

}  // namespace

// The library's exceptions do not derive from std::runtime_error, so they are converted here;
// otherwise the handler in read_run_times would not catch them and the path would be missing.
RunTimes parse_run_times(const std::string& text) {
    json document;
    try {
        document = json::parse(text);
    } catch (const json::parse_error& error) {
        throw std::runtime_error("expected JSON, found a " + without_exception_id(error.what()));
    }
    return read_run(document);
}

RunTimes read_run_times(const std::string& path) {
    // On Linux a directory can be opened like a file and fails only when read, so it is ruled out
    // beforehand. If this test itself fails, opening the file gives the reason.
    if (std::error_code ignored; std::filesystem::is_directory(path, ignored))
        throw std::runtime_error(path + ": expected a results file, found a directory");
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error(fmt::format("{}: cannot open: {}", path, std::strerror(errno)));
    std::ostringstream text;
    // An empty file leaves the text empty, which the parser then rejects as not being JSON.
    text << file.rdbuf();
    if (file.bad()) throw std::runtime_error(fmt::format("{}: cannot read: {}", path, std::strerror(errno)));
    try {
        // The parser knows nothing of files, so the path is put in front of its message here.
        return parse_run_times(text.str());
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(fmt::format("{}: {}", path, error.what()));
    }
}

}  // namespace vxcheck
