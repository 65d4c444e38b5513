/*
 * Judges programs that the compiler is meant to refuse. parse_rejection turns a file of patterns,
 * one to a line, into a Rejection or an error text, and judge_rejection compares that with whether
 * the build was refused and what the compiler said. The table takes both steps for each row,
 * through parsed.
 */
#include <gtest/gtest.h>

#include "rejection.hpp"

using namespace vxcheck;

namespace {

Rejection parsed(std::string_view text)
{
    auto r = parse_rejection(text, "x.build-error");
    EXPECT_TRUE(std::holds_alternative<Rejection>(r)) << std::get<std::string>(r);
    // If parsing failed, the check above has already recorded the error text, and std::get throws,
    // which ends the test.
    return std::get<Rejection>(r);
}

TEST(Rejection, Verdicts)
{
    const std::string messages = "a.c:4:14: error: expected ';' before 'return'\n"
                                 "    4 |     putint(1)\n";
    struct Row {
        const char* file;
        bool refused;
        Verdict verdict;
        const char* message_part;
    };
    // Blank lines make no pattern, so a file without any accepts whatever refusal comes. Otherwise
    // each pattern has to match: "expected ';'" is found, but the missing "undeclared" still fails
    // the row.
    const std::vector<Row> table = {
        {"", true, Verdict::passed, ""},
        {"\n\n", true, Verdict::passed, ""},
        {"expected ';'\n", true, Verdict::passed, ""},
        {"expected ';'", true, Verdict::passed, ""},
        {"expected ';'\r\n", true, Verdict::passed, ""},
        {"^a\\.c:[0-9]+:\nputint\\(1\\)$\n", true, Verdict::passed, ""},
        // each pattern within one line, not across the line break
        {"return'.*putint", true, Verdict::wrong_build_error, "matches \"return'.*putint\""},
        {"expected ';'\nundeclared\n", true, Verdict::wrong_build_error,
         "matches \"undeclared\":\na.c:4:14"},
        {"", false, Verdict::built, "x.build-error says the compiler must refuse it"},
        {"expected ';'", false, Verdict::built, "built, but"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.file);
        const auto result =
            judge_rejection("x", parsed(row.file), row.refused, row.refused ? messages : "");
        EXPECT_EQ(result.name, "x");
        EXPECT_EQ(result.verdict, row.verdict);
        EXPECT_NE(result.message.find(row.message_part), std::string::npos) << result.message;
        if (row.verdict == Verdict::passed) {
            EXPECT_EQ(result.message, "");
        }
    }
}

TEST(Rejection, ABadPatternIsNamed)
{
    const auto r = parse_rejection("ok\n(\n", "sub/x.build-error");
    ASSERT_TRUE(std::holds_alternative<std::string>(r));
    // The comparison stops right after the quoted pattern, which is 60 characters in; the
    // explanation that follows is left open.
    EXPECT_EQ(std::get<std::string>(r).substr(0, 60),
              "sub/x.build-error: expected a regular expression, found \"(\" ");
}

} // namespace
