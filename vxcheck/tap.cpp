#include "tap.hpp"

#include <fmt/format.h>

#include "name_spelling.hpp"
#include "progress.hpp"

namespace vxcheck {

namespace {

// A description ends at a '#', which would start a directive.
std::string description(const CaseResult& r, bool with_target)
{
    std::string text;
    for (char c : spelled_name(case_label(r.name, r.target, with_target))) {
        if (c == '#')
            text += '\\';
        text += c;
    }
    return text;
}

// Control bytes cannot stand in YAML; the messages spell the rest already.
std::string printable(std::string_view line)
{
    std::string text;
    for (char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        text += (byte < 0x20 && c != '\t') || byte == 0x7f ? fmt::format("\\x{:02x}", byte)
                                                           : std::string(1, c);
    }
    return text;
}

// A YAML block scalar holds any line, indented under its key.
std::string yaml_block(const std::string& text)
{
    std::string block = "|\n";
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        block += fmt::format("    {}\n", printable(rest.substr(0, end)));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return block;
}

} // namespace

std::string tap_point(std::size_t number, const CaseResult& r, bool with_target)
{
    const auto name = description(r, with_target);
    if (r.verdict == Verdict::passed)
        return fmt::format("ok {} - {}\n", number, name);
    if (!is_failure(r.verdict)) {
        const auto reason = r.message.substr(0, r.message.find('\n'));
        return fmt::format("ok {} - {} # SKIP {}\n", number, name, printable(reason));
    }
    auto point = fmt::format("not ok {} - {}\n  ---\n  verdict: {}\n  target: {}\n", number, name,
                             verdict_name(r.verdict), r.target);
    if (!r.message.empty())
        point += "  message: " + yaml_block(r.message);
    return point + "  ...\n";
}

void TapWriter::begin(std::size_t total, bool several_targets)
{
    with_targets_ = several_targets;
    // Version 13: some readers in use refuse a version 14 header.
    out_ << "TAP version 13\n1.." << total << "\n";
    out_.flush();
}

void TapWriter::finished(const CaseResult& result, double)
{
    out_ << tap_point(++done_, result, with_targets_);
    out_.flush();
}

void TapWriter::end()
{
    out_.flush();
}

} // namespace vxcheck
