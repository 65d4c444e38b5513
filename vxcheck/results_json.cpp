/*
 * Turns a run's results into JSON text and back. The fields() lists drive both ways: handed a
 * FieldWriter they fill a JSON object, handed a FieldReader they set the struct's members from
 * one, so the two cannot differ in their keys. Cases go around that path: write_results() appends
 * them to the run's object one at a time, and read_results() takes them out during the parse, then
 * reads the run's own fields from what is left. What goes wrong while reading is thrown as a
 * standard exception and becomes a SetupError in results_from_json(), which adds the file's name.
 */
#include "results_json.hpp"

#include <fstream>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "name_spelling.hpp"
#include "results_fields.hpp"
#include "setup_error.hpp"

using json = nlohmann::ordered_json;

namespace vxcheck {

namespace {

using results_fields::described;
using results_fields::fields;

template <class T>
constexpr bool is_optional = false;
template <class T>
constexpr bool is_optional<std::optional<T>> = true;

// Declared ahead, since the two classes below call these and their bodies use the classes in turn.
void add_versions(json& j, const std::vector<TargetVersions>& versions);
std::vector<TargetVersions> versions_from_run(const json& j, const std::string& targets);

// Builds the object of a described struct, field by field.
class FieldWriter {
public:
    explicit FieldWriter(json& j) : j_(j) {}

    template <class T>
    void operator()(const char* key, const T& value)
    {
        // The ordered JSON type keeps keys as they were inserted, so the order of calls in
        // fields() is the order in the file.
        j_[key] = value_of(value);
    }
    void name(const char* key, const std::string& name) { j_[key] = spelled_name(name); }
    void verdict(const char* key, Verdict verdict) { j_[key] = verdict_name(verdict); }
    void measured(const char* key, double value, const std::string&) { j_[key] = value; }
    template <class T>
    void only_when_some(const char* key, const std::optional<T>& value)
    {
        if (value)
            j_[key] = value_of(*value);
    }
    void versions(const std::vector<TargetVersions>& versions, const std::string&)
    {
        add_versions(j_, versions);
    }

    // Recurses by type: an optional gives null or the value it holds, a described struct gets a
    // writer over an object of its own, and anything else is left to the JSON library's
    // conversion.
    template <class T>
    static json value_of(const T& value)
    {
        if constexpr (is_optional<T>) {
            return value ? value_of(*value) : json(nullptr);
        }
        else if constexpr (described<T>) {
            json j = json::object();
            FieldWriter writer(j);
            fields(writer, value);
            return j;
        }
        else {
            return json(value);
        }
    }

private:
    json& j_;
};

// Sets each member from its field.  A strict reader, of an object written
// whole, needs every key; any other takes a missing one as the default
// that the member holds.
class FieldReader {
public:
    FieldReader(const json& j, bool strict) : j_(j), strict_(strict) {}

    template <class T>
    void operator()(const char* key, T& member) const
    {
        if constexpr (is_optional<T>) {
            // Strict, at() throws on a missing key, so a written null is what means none.
            // Otherwise a missing key and a null both empty the member, whatever default it held.
            if (strict_ ? j_.at(key).is_null() : !has(key))
                member = std::nullopt;
            else
                read(j_.at(key), member.emplace(), strict_);
        }
        else if constexpr (described<T>) {
            if (strict_ || j_.contains(key))
                read(j_.at(key), member, strict_);
        }
        else {
            // value() gives back the member's present value when the key is missing; a key that is
            // there with the wrong type still throws.
            member = strict_ ? j_.at(key).template get<T>() : j_.value(key, member);
        }
    }

    void name(const char* key, std::string& member) const
    {
        // at() throws on a missing key even when the reader is not strict: a case without a name
        // or a verdict has no default to fall back on.
        const auto spelling = j_.at(key).get<std::string>();
        auto name = name_from_spelling(spelling);
        if (!name)
            throw std::invalid_argument(
                fmt::format("a name spelled with \\\\ and \\xNN escapes, found \"{}\"", spelling));
        member = std::move(*name);
    }

    void verdict(const char* key, Verdict& member) const
    {
        const auto verdict = parse_verdict(j_.at(key).get<std::string>());
        if (!verdict)
            throw std::invalid_argument("an unknown verdict \"" + j_.at(key).get<std::string>() +
                                        "\"");
        member = *verdict;
    }

    // The case's name goes into the message, so fields() has to read the name before the times.
    void measured(const char* key, double& member, const std::string& case_name) const
    {
        const double value = j_.value(key, member);
        if (value < 0)
            throw std::invalid_argument(fmt::format("found a {} of {} in the case \"{}\"", key,
                                                    value, spelled_name(case_name)));
        member = value;
    }

    template <class T>
    void only_when_some(const char* key, std::optional<T>& member) const
    {
        if (!has(key))
            member = std::nullopt;
        else
            read(j_.at(key), member.emplace(), true);
    }

    // The targets come from the run's "target" field, which fields() therefore reads before the
    // versions.
    void versions(std::vector<TargetVersions>& member, const std::string& targets) const
    {
        member = versions_from_run(j_, targets);
    }

    // Passes `strict` down, so that objects nested in a strict one need all their keys too.
    template <class T>
    static void read(const json& j, T& value, bool strict)
    {
        if constexpr (described<T>) {
            const FieldReader reader(j, strict);
            fields(reader, value);
        }
        else {
            value = j.get<T>();
        }
    }

private:
    // Counts a null as missing.
    bool has(const char* key) const { return j_.contains(key) && !j_.at(key).is_null(); }

    const json& j_;
    bool strict_;
};

template <class T>
T read_object(const json& j)
{
    T value;
    FieldReader::read(j, value, false);
    return value;
}

// A name and a target are the key of a run's case.
void check_names_unique(const std::vector<CaseResult>& cases)
{
    // The keys are views into the cases' own strings, so the cases must not change while the set
    // lives. The same name under two targets is two keys and passes.
    std::set<std::pair<std::string_view, std::string_view>> keys;
    for (const auto& c : cases)
        if (!keys.emplace(c.target, c.name).second)
            throw std::invalid_argument(
                fmt::format("found the case \"{}\" twice", spelled_name(c.name)));
}

// A program's bytes need not be UTF-8; in a message they are replaced, not refused.
std::string dumped(const json& j)
{
    // write_results() counts on this indented layout when it cuts the closing brace and shifts the
    // cases.
    return j.dump(2, ' ', false, json::error_handler_t::replace);
}

// "versions" holds the first target's, for readers that know of one target;
// beside it "target_versions" holds each target's by its name.
void add_versions(json& j, const std::vector<TargetVersions>& versions)
{
    j["versions"] =
        FieldWriter::value_of(versions.empty() ? Versions{} : versions.front().versions);
    // With one target "versions" says it all. For riscv64 and arm64 it holds riscv64's, and
    // "target_versions" holds both.
    if (versions.size() < 2)
        return;
    json by_target = json::object();
    for (const auto& [target, v] : versions)
        by_target[target] = FieldWriter::value_of(v);
    j["target_versions"] = std::move(by_target);
}

// Results without "target_versions" hold the versions of their first
// target only.
std::vector<TargetVersions> versions_from_run(const json& j, const std::string& targets)
{
    // Preferred when present, as "versions" just repeats its first entry. The entries come in file
    // order, so the first target stays first when the results are written again.
    if (j.contains("target_versions")) {
        std::vector<TargetVersions> versions;
        for (const auto& [target, v] : j.at("target_versions").items())
            versions.push_back({target, read_object<Versions>(v)});
        return versions;
    }
    if (!j.contains("versions"))
        return {};
    // For "riscv64,arm64" the comma is at 7 and the name is "riscv64"; without a comma find()
    // gives npos and the whole text is taken.
    return {{targets.substr(0, targets.find(',')), read_object<Versions>(j.at("versions"))}};
}

// Each case is read as soon as its object ends and dropped from the
// document, so that a results file of many cases is never held twice.
RunResults read_results(std::istream& in)
{
    RunResults r;
    bool in_cases = false;
    const json::parser_callback_t take_cases = [&](int depth, json::parse_event_t event,
                                                   json& parsed) {
        // Keys of the outermost object come at depth 1. The flag holds until the next such key, so
        // objects under "options" or "versions" are not taken for cases.
        if (depth == 1 && event == json::parse_event_t::key)
            in_cases = parsed == "cases";
        // A case is an element of the array, so its object ends at depth 2; objects inside a case,
        // such as "repeat", end deeper and stay part of it. Returning false drops the case from
        // the array.
        if (in_cases && depth == 2 && event == json::parse_event_t::object_end) {
            r.cases.push_back(read_object<CaseResult>(parsed));
            return false;
        }
        return true;
    };
    const auto j = json::parse(in, take_cases);
    if (!j.is_object())
        throw std::invalid_argument("found no object");
    // The callback has removed every object, so anything still in the array is an element of
    // another kind.
    if (!j.at("cases").is_array() || !j.at("cases").empty())
        throw std::invalid_argument("expected \"cases\" to be an array of objects");
    // Leaves r.cases as the callback filled it, since the run's fields() does not list the cases.
    // It also sets r.target, which the loop below needs.
    FieldReader::read(j, r, false);
    // Results of a run of one target need not name it in every case.
    for (auto& c : r.cases)
        if (c.target.empty())
            c.target = r.target;
    // After the targets are filled in, or a case that leaves its target out would not match its
    // twin that names it.
    check_names_unique(r.cases);
    return r;
}

} // namespace

void write_results(std::ostream& out, const RunResults& r)
{
    auto run = dumped(FieldWriter::value_of(r));
    // Reopens the run's object so that "cases" can follow as its last member. The run has fields
    // that are written whatever they hold, so the text is never a bare "{}".
    run.resize(run.size() - 2); // the closing "\n}"
    out << run << ",\n  \"cases\": [";
    const char* separator = "\n    ";
    for (const auto& c : r.cases) {
        std::string item = dumped(FieldWriter::value_of(c));
        out << separator;
        // Moves each line of the case four spaces in, to its depth in the array. A newline inside
        // a string is escaped in JSON, so a raw one is layout and no value is changed.
        for (char byte : item)
            byte == '\n' ? out << "\n    " : out << byte;
        separator = ",\n    ";
    }
    // Without cases the bracket closes on its own line of opening, as "cases": [].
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

// One check at the end covers opening, writing and closing, because a stream keeps its failed
// state. close() comes first since it flushes, and a full disk may show only then.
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

// Streams into the file, without first building the whole text as results_to_json() does.
void write_results_file(const std::filesystem::path& path, const RunResults& results)
{
    write_file_checked(path, [&](std::ostream& out) { write_results(out, results); });
}

} // namespace vxcheck
