/*
 * Turns a compiler's dependency list into file names and file contents into digests, and writes
 * and reads the manifest that pairs the two. BuildSteps takes names from dependencies_of;
 * BuildCache digests those files, stores manifest_text, and on a later lookup runs parse_manifest
 * and then inputs_unchanged. Writer and parser share one fixed layout, so they must change
 * together.
 */
#include "build_inputs.hpp"

#include "file_text.hpp"
#include "hash.hpp"

namespace fs = std::filesystem;

namespace vxcheck {

namespace {

constexpr std::size_t digest_size = 32;

bool is_separator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The end of the rule's target: the first colon followed by a blank or the end.
std::size_t after_target(const std::string& rule)
{
    // In "a:b: c" the first colon is passed over, since "b" follows it, and the result is 4.
    // Without such a colon no names follow.
    for (std::size_t i = 0; i < rule.size(); ++i)
        if (rule[i] == ':' && (i + 1 == rule.size() || is_separator(rule[i + 1])))
            return i + 1;
    return rule.size();
}

} // namespace

std::vector<std::string> dependencies_of(const std::string& rule)
{
    std::vector<std::string> names;
    std::string name;
    const auto end_name = [&] {
        if (!name.empty())
            names.push_back(name);
        name.clear();
    };
    for (std::size_t i = after_target(rule); i < rule.size(); ++i) {
        const char c = rule[i];
        const char next = i + 1 < rule.size() ? rule[i + 1] : '\0';
        if (c == '\\' && (next == ' ' || next == '#')) {
            name += next;
            ++i;
        }
        else if (c == '\\' && next == '\n') {
            end_name();
            ++i;
        }
        else if (c == '$' && next == '$') {
            name += '$';
            ++i;
        }
        else if (c == '\n' && next != ' ' && next != '\t') {
            // The name still being read is added after the loop.
            break; // the next rule
        }
        else if (is_separator(c)) {
            end_name();
        }
        else {
            name += c;
        }
    }
    end_name();
    return names;
}

std::optional<std::string> file_digest(const fs::path& path)
{
    const auto bytes = read_file_or_none(path);
    if (!bytes)
        return std::nullopt;
    return ContentHash().add(*bytes).hex();
}

std::string manifest_text(const std::vector<RecordedInput>& inputs)
{
    std::string text;
    for (const auto& input : inputs)
        text += input.digest + ' ' + input.path.string() + '\0';
    return text;
}

std::optional<std::vector<RecordedInput>> parse_manifest(const std::string& text)
{
    std::vector<RecordedInput> inputs;
    std::size_t at = 0;
    while (at < text.size()) {
        // With a 32-character digest and the path "a", end - at is 34, the least accepted: 33
        // would mean an empty path. Empty text gives an empty list, not none.
        const auto end = text.find('\0', at);
        if (end == std::string::npos || end - at <= digest_size + 1 ||
            text[at + digest_size] != ' ')
            return std::nullopt;
        inputs.push_back({text.substr(at + digest_size + 1, end - at - digest_size - 1),
                          text.substr(at, digest_size)});
        at = end + 1;
    }
    return inputs;
}

bool inputs_unchanged(const std::vector<RecordedInput>& inputs)
{
    // An unreadable file has no digest, which never equals a recorded one, so it counts as
    // changed.
    for (const auto& input : inputs)
        if (file_digest(input.path) != input.digest)
            return false;
    return true;
}

} // namespace vxcheck
