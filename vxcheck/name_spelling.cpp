/*
 * Turns a name's bytes into printable ASCII and back, one byte at a time, so that what the first
 * function writes the second reads back unchanged.
 */
#include "name_spelling.hpp"

#include <charconv>

#include <fmt/format.h>

namespace vxcheck {

std::string spelled_name(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (char byte : name) {
        // A plain char may be negative, which would spoil both the range test and the two hex
        // digits.
        const auto c = static_cast<unsigned char>(byte);
        if (c == '\\')
            out += "\\\\";
        else if (c >= 0x20 && c < 0x7f)
            out += byte;
        else
            out += fmt::format("\\x{:02x}", c);
    }
    return out;
}

std::optional<std::string> name_from_spelling(std::string_view spelling)
{
    std::string name;
    name.reserve(spelling.size());
    for (std::size_t i = 0; i < spelling.size(); ++i) {
        if (spelling[i] != '\\') {
            name += spelling[i];
            continue;
        }
        if (spelling.substr(i + 1, 1) == "\\") {
            name += '\\';
            ++i;
            continue;
        }
        // Four characters must remain from the backslash on: in "\x41" at i = 0, size 4 is just
        // enough.
        if (spelling.substr(i + 1, 1) != "x" || spelling.size() < i + 4)
            return std::nullopt;
        unsigned byte = 0;
        const char* digits = spelling.data() + i + 2;
        // A pair such as "4g" stops after one digit, so the end is checked too.
        const auto [end, error] = std::from_chars(digits, digits + 2, byte, 16);
        if (error != std::errc{} || end != digits + 2)
            return std::nullopt;
        name += static_cast<char>(byte);
        i += 3;
    }
    return name;
}

} // namespace vxcheck
