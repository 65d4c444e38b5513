/*
 * Spells case names as printable ASCII and reads them back: spelled_name escapes a backslash by
 * doubling it and other bytes as \xNN, and name_from_spelling reverses that or gives nullopt. The
 * last test follows a bad spelling through results_from_json, where it becomes a SetupError that
 * names the file.
 */
#include <gtest/gtest.h>

#include "name_spelling.hpp"
#include "results_json.hpp"
#include "setup_error.hpp"

using namespace vxcheck;

namespace {

TEST(NameSpelling, EveryByteReadsBack)
{
    std::string every;
    for (int byte = 0; byte < 256; ++byte)
        every += static_cast<char>(byte);
    const auto spelling = spelled_name(every);
    for (char c : spelling)
        EXPECT_TRUE(c >= 0x20 && c < 0x7f) << static_cast<int>(c);
    EXPECT_EQ(name_from_spelling(spelling), every);
}

TEST(NameSpelling, Table)
{
    // The length 4 keeps the zero byte in the name; without it the string would end at "nul".
    const std::vector<std::pair<std::string, std::string>> table = {
        {"plain/name_1", "plain/name_1"},      {"a\\b", "a\\\\b"},
        {"caf\xc3\xa9", "caf\\xc3\\xa9"},      {"x\nPASS: y", "x\\x0aPASS: y"},
        {std::string("nul\0", 4), "nul\\x00"}, {"\x1b[2J", "\\x1b[2J"},
    };
    for (const auto& [name, spelling] : table) {
        EXPECT_EQ(spelled_name(name), spelling);
        EXPECT_EQ(name_from_spelling(spelling), name);
    }
    EXPECT_EQ(name_from_spelling("\\xC3\\xA9"), "\xc3\xa9"); // either case of hex digit
}

TEST(NameSpelling, ABackslashOfNoEscapeIsRefused)
{
    // The last entry guards against a number parser that would accept a sign as a digit.
    for (const char* spelling : {"a\\", "a\\q", "a\\x4", "a\\xg0", "a\\x-1"})
        EXPECT_EQ(name_from_spelling(spelling), std::nullopt) << spelling;
    try {
        // In the raw string the JSON text holds two backslashes, which JSON reads as one, so the
        // name to decode is a\q.
        results_from_json(R"({"cases": [{"name": "a\\q", "verdict": "passed"}]})", "x.json");
        ADD_FAILURE() << "no error";
    }
    catch (const SetupError& e) {
        EXPECT_EQ(
            std::string(e.what()),
            "x.json: expected vxcheck results, a name spelled with \\\\ and \\xNN escapes, found \"a\\q\"");
    }
}

} // namespace
