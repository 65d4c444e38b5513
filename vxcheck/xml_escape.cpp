/*
 * Copies text byte by byte into a new string, replacing markup characters with entities. Bytes
 * from 0x80 up go through a UTF-8 check that either accepts a whole sequence, copied unchanged, or
 * rejects its first byte, written as a visible hex escape.
 */
#include "xml_escape.hpp"

#include <fmt/format.h>

namespace vxcheck {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t utf8_sequence(std::string_view text)
{
    // Needs non-empty text; the caller passes the rest from a byte it has just read.
    const auto lead = static_cast<unsigned char>(text[0]);
    // 0x80 to 0xbf only continue a sequence, and 0xc0 and 0xc1 could only start overlong forms.
    const std::size_t length = lead < 0xc2   ? 0
                               : lead < 0xe0 ? 2
                               : lead < 0xf0 ? 3
                               : lead < 0xf5 ? 4
                                             : 0;
    // A sequence cut off by the end of the text counts as malformed.
    if (length == 0 || text.size() < length)
        return 0;
    const auto second = static_cast<unsigned char>(text[1]);
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f) ||
        (lead == 0xf0 && second < 0x90) || (lead == 0xf4 && second > 0x8f))
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80)
            return 0;
    return length;
}

} // namespace

std::string xml_escape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            if (c >= 0x80) {
                const auto length = utf8_sequence(text.substr(i));
                if (length == 0) {
                    // Just this byte is consumed, so the next is judged afresh: e2 82 41 becomes
                    // \xe2\x82A.
                    out += fmt::format("\\x{:02x}", c);
                }
                else {
                    out += text.substr(i, length);
                    // The loop's own ++i steps over the last byte.
                    i += length - 1;
                }
            }
            else if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f) {
                // Carriage return lands here too, as \x0d.
                out += fmt::format("\\x{:02x}", c);
            }
            else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

} // namespace vxcheck
