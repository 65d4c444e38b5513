/*
 * Covers the two steps that turn a command template into an argument list: split_words cuts the
 * text into words by shell-like quoting, and substitute fills the {name} places inside words
 * already cut. The places pass through splitting as plain text, and a value with spaces or a
 * semicolon put in afterwards stays within its one word.
 */
#include <gtest/gtest.h>

#include "command_template.hpp"

using namespace vxcheck;
using Words = std::vector<std::string>;

namespace {

TEST(SplitWords, QuotesGroupAndBackslashEscapes)
{
    const std::pair<std::string, Words> table[] = {
        {"mycc -S -o {out} {src}", {"mycc", "-S", "-o", "{out}", "{src}"}},
        {"  spaced\tout  ", {"spaced", "out"}},
        {"cc 'two words' \"and more\"", {"cc", "two words", "and more"}},
        {"cc a\\ b", {"cc", "a b"}},
        {"cc '$HOME;rm' \"`x`\"", {"cc", "$HOME;rm", "`x`"}},
        {"cc ''", {"cc", ""}},
        {"cc pre'fix'post", {"cc", "prefixpost"}},
        // backslashes inside quotes, by the shell's rules
        {R"(cc "-DX=a\b")", {"cc", R"(-DX=a\b)"}},
        {R"(cc "a\"b" "c\\d" "\$e" "\`f")", {"cc", R"(a"b)", R"(c\d)", "$e", "`f"}},
        {R"(cc 'a\b' 'c\')", {"cc", R"(a\b)", R"(c\)"}},
        {"cc lo\\\nng \"two\\\nlines\"", {"cc", "long", "twolines"}},
        {"", {}},
    };
    for (const auto& [text, words] : table) {
        SCOPED_TRACE(text);
        EXPECT_EQ(split_words(text), words);
    }
    // A quote of either kind left open throws instead of ending at the end of the text.
    EXPECT_THROW(split_words("cc 'open"), std::invalid_argument);
    EXPECT_THROW(split_words("cc \"open"), std::invalid_argument);
}

TEST(Substitute, ValuesStayInsideTheirWord)
{
    const std::map<std::string, std::string> values = {
        {"src", "/suite/a b;rm -rf x.sy"}, {"out", "/cache/a.s"}, {"target", "riscv64"}};
    EXPECT_EQ(substitute({"mycc", "-o", "{out}", "{src}", "--arch={target}"}, values),
              (Words{"mycc", "-o", "/cache/a.s", "/suite/a b;rm -rf x.sy", "--arch=riscv64"}));
    // Two places in one word are joined with nothing between them, and a lone brace is kept as
    // text.
    EXPECT_EQ(substitute({"{src}{out}", "{", "}"}, values),
              (Words{"/suite/a b;rm -rf x.sy/cache/a.s", "{", "}"}));
    EXPECT_THROW(substitute({"{source}"}, values), std::invalid_argument);
}

} // namespace
