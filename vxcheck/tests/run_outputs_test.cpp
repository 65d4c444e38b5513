// The files a run and a report write, as their one table of option, help
// and writer gives them: each is an option of its command's --help with
// its help, is described in vxcheck(1), and writes its own form.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "report/forms.hpp"
#include "results_json.hpp"
#include "run_outputs.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using namespace vxcheck;
using namespace vxcheck::test;

namespace {

struct Documented {
    std::string_view option;
    std::string_view help;
};

// A command whose outputs are a table, and where vxcheck(1) speaks of it:
// its SYNOPSIS lines, and the text that describes its options, each in
// the form given.
struct Command {
    std::vector<std::string> words;
    std::vector<Documented> outputs;
    std::string synopsis_start;
    std::string described_from, described_to, described_as;
};

std::vector<Command> commands()
{
    Command run{{},
                {},
                ".Nm\n.Op Fl qv\n",
                ".Pp\nThe options are:",
                ".Pp\nA selection of no case",
                ".It Fl Fl {}"};
    for (const auto& output : run_outputs())
        run.outputs.push_back({output.option, output.help});
    Command report{{"report"},    {},         ".Nm\n.Cm report\n", ".Pp\n.Cm report\njoins",
                   ".Ss Sandbox", ".Fl Fl {}"};
    for (const auto& form : report_forms())
        report.outputs.push_back({form.option, form.help});
    return {run, report};
}

// The part of `text` from `from` up to `to`.
std::string between(const std::string& text, const std::string& from, const std::string& to)
{
    const auto start = text.find(from);
    EXPECT_NE(start, std::string::npos) << from;
    if (start == std::string::npos)
        return "";
    return text.substr(start, text.find(to, start + from.size()) - start);
}

TEST(RunOutputs, EachRowHasOneWriter)
{
    for (const auto& output : run_outputs()) {
        SCOPED_TRACE(output.option);
        EXPECT_NE(output.stream == nullptr, output.write == nullptr);
    }
}

TEST(RunOutputs, TheHelpAndTheManualPageNameEveryOutput)
{
    const auto page = read_file(VXCHECK_MAN_PAGE);
    const auto synopsis = between(page, ".Sh SYNOPSIS", ".Sh DESCRIPTION");
    for (const auto& command : commands()) {
        auto args = command.words;
        args.push_back("--help");
        const auto help = run_vxcheck(args);
        ASSERT_EQ(help.exit_status, 0) << help.err;
        const auto lines = between(synopsis, command.synopsis_start, "\n.Nm\n");
        const auto described = between(page, command.described_from, command.described_to);
        for (const auto& [option, text] : command.outputs) {
            SCOPED_TRACE(fmt::format("{} {}", args.front(), option));
            const auto line = help.out.find(fmt::format("  {} TEXT", option));
            ASSERT_NE(line, std::string::npos) << help.out;
            EXPECT_NE(help.out.find(text, line), std::string::npos) << help.out;
            const auto name = std::string(option.substr(2));
            EXPECT_NE(lines.find(fmt::format(".Op Fl Fl {} Ar file", name)), std::string::npos)
                << lines;
            EXPECT_NE(described.find(fmt::format(fmt::runtime(command.described_as), name)),
                      std::string::npos);
        }
    }
}

// Each output asked for at once gets its own file in its own form.
TEST(RunOutputs, EveryOutputOfOneRun)
{
    TempDir dir;
    const auto suite = copy_fixture("verdicts", dir.path());
    const auto file = [&](const char* name) { return (dir.path() / name).string(); };
    const auto run =
        run_vxcheck({"--vxlib", VXCHECK_HOST_VXLIB, "--filter", "^(sum|crash)$", "--name", "alice",
                     "--json", file("r.json"), "--junit", file("r.xml"), "--html", file("r.html"),
                     "--tap", file("r.tap"), suite.string()});
    EXPECT_EQ(run.exit_status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("2 cases: 1 passed, 1 failed"), std::string::npos) << run.out;
    EXPECT_EQ(read_results_file(file("r.json")).cases.size(), 2u);
    pugi::xml_document junit;
    ASSERT_TRUE(junit.load_file(file("r.xml").c_str()));
    EXPECT_EQ(std::string(junit.child("testsuites").child("testsuite").attribute("tests").value()),
              "2");
    const auto html = read_file(file("r.html"));
    EXPECT_NE(html.find("<h1>vxcheck report</h1>"), std::string::npos);
    EXPECT_NE(html.find("alice</th>"), std::string::npos);
    EXPECT_TRUE(read_file(file("r.tap")).starts_with("TAP version 13\n1..2\n"));
}

} // namespace
