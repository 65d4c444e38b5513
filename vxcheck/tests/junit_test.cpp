/*
 * Checks the JUnit report by parsing it back with pugixml, so that escaping is judged by what a
 * reader gets and not by the raw text. A small run of one passed and one failed case feeds the
 * report tests; the last test calls xml_escape directly.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "junit.hpp"
#include "xml_escape.hpp"

using namespace vxcheck;

namespace {

RunResults sample()
{
    RunResults r;
    r.target = "amd64";
    r.started = "2026-12-21T16:00:00Z";
    r.wall_s = 1.5;
    CaseResult ok;
    ok.name = "a/ok";
    // The verdict is left at its default, which must count as a pass: the report is to show one
    // failure for two cases.
    ok.wall_s = 0.25;
    CaseResult wrong;
    wrong.name = "b/<wrong> & \"odd\"";
    wrong.verdict = Verdict::wrong_output;
    wrong.message = "first difference at line 1\n  expected \x01 <x>\n";
    r.cases = {ok, wrong};
    return r;
}

TEST(Junit, ReadBackByAnXmlParser)
{
    const auto xml = results_to_junit(sample());
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str())) << xml;
    const auto suite = doc.child("testsuites").child("testsuite");
    EXPECT_STREQ(suite.attribute("name").value(), "vxcheck.amd64");
    EXPECT_EQ(suite.attribute("tests").as_int(), 2);
    EXPECT_EQ(suite.attribute("failures").as_int(), 1);
    EXPECT_DOUBLE_EQ(suite.attribute("time").as_double(), 1.5);
    const auto ok = suite.find_child_by_attribute("testcase", "name", "a/ok");
    ASSERT_TRUE(ok);
    EXPECT_FALSE(ok.child("failure"));
    EXPECT_DOUBLE_EQ(ok.attribute("time").as_double(), 0.25);
    const auto wrong = suite.find_child_by_attribute("testcase", "name", "b/<wrong> & \"odd\"");
    ASSERT_TRUE(wrong);
    EXPECT_STREQ(wrong.child("failure").attribute("type").value(), "wrong-output");
    // The attribute carries only the first line of the message; the element's text has all of it.
    EXPECT_STREQ(wrong.child("failure").attribute("message").value(), "first difference at line 1");
    EXPECT_STREQ(wrong.child("failure").text().get(),
                 "first difference at line 1\n  expected \\x01 <x>\n");
}

TEST(Junit, TheLabelNamesTheSuite)
{
    auto run = sample();
    // A run's name goes between the prefix and the target, and the ampersand must survive the
    // round trip.
    run.name = "bob & co";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(results_to_junit(run).c_str()));
    const auto suite = doc.child("testsuites").child("testsuite");
    EXPECT_STREQ(suite.attribute("name").value(), "vxcheck.bob & co.amd64");
    EXPECT_STREQ(suite.child("testcase").attribute("classname").value(), "vxcheck.bob & co.amd64");
}

TEST(Junit, XmlEscape)
{
    EXPECT_EQ(xml_escape("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
    // The length is given because the text starts with a null byte, at which a plain C string
    // would end. Tab and newline pass unchanged.
    EXPECT_EQ(xml_escape(std::string("\0\x1f\t\n", 4)), "\\x00\\x1f\t\n");
    // Bytes that are not UTF-8 would make the whole document ill-formed.
    EXPECT_EQ(xml_escape("caf\xc3\xa9 \xff \xc3 \xed\xa0\x80 \xe2\x82\xac\x7f"),
              "caf\xc3\xa9 \\xff \\xc3 \\xed\\xa0\\x80 \xe2\x82\xac\\x7f");
}

} // namespace
