/*
 * Checks the JSON form of a run's results in both directions: what is written, what is read back,
 * and which input is refused. Most tests start from one sample run with a passed and a crashed
 * case, change a field or two of their own copy, and parse the written text with nlohmann::json so
 * that fields are compared by value rather than by layout. Reading is checked by writing the
 * result again and comparing the texts, and by feeding in older or malformed documents.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "results_json.hpp"
#include "setup_error.hpp"

using namespace vxcheck;

namespace {

RunResults sample()
{
    RunResults r;
    r.name = "alice";
    r.vxcheck_version = "1.0.0";
    r.target = "riscv64";
    // Filled by position: jobs, timeout in seconds, whether the status is in the output, filter
    // and shard. StableFieldNames checks that each value lands under its own name.
    r.options = {8, 2.5, true, "^a", "2/3"};
    r.versions = {{"riscv64", {"riscv64-linux-gnu-gcc 12", "qemu-riscv64 7.2", "1.0.0"}}};
    r.started = "2026-12-21T16:00:00Z";
    r.wall_s = 12.5;
    // The verdict is left at its default, which the expected JSON shows to be passed.
    CaseResult passed;
    passed.name = "a/ok";
    passed.target = "riscv64";
    passed.build_s = 0.25;
    passed.status = 0;
    passed.report_us = 1500000;
    passed.wall_s = 0.012;
    passed.cpu_s = 0.01;
    passed.stdout_bytes = 18;
    passed.stderr_bytes = 29;
    // Status and report_us stay unset because the program was killed by a signal. They must come
    // out as null, not as 0, which would read as a clean exit.
    CaseResult crashed;
    crashed.name = "b/crash";
    crashed.target = "riscv64";
    crashed.verdict = Verdict::crashed;
    crashed.expected_status = 3;
    crashed.signal = "SIGSEGV";
    crashed.message = "killed by SIGSEGV";
    r.cases = {passed, crashed};
    return r;
}

TEST(ResultsJson, StableFieldNames)
{
    const auto j = nlohmann::json::parse(results_to_json(sample()));
    EXPECT_EQ(j.at("name"), "alice");
    EXPECT_EQ(j.at("vxcheck_version"), "1.0.0");
    EXPECT_EQ(j.at("target"), "riscv64");
    EXPECT_EQ(j.at("options"), nlohmann::json::parse(R"({"jobs": 8, "timeout_s": 2.5,
        "status_in_output": true, "filter": "^a", "shard": "2/3"})"));
    EXPECT_EQ(j.at("versions").at("emulator"), "qemu-riscv64 7.2");
    EXPECT_EQ(j.at("started"), "2026-12-21T16:00:00Z");
    EXPECT_EQ(j.at("wall_s"), 12.5);
    EXPECT_EQ(j.at("cases").at(0),
              nlohmann::json::parse(R"({"name": "a/ok", "target": "riscv64", "verdict": "passed",
        "status": 0, "expected_status": 0, "signal": null, "report_us": 1500000, "build_s": 0.25, "wall_s": 0.012,
        "cpu_s": 0.01, "stdout_bytes": 18, "stderr_bytes": 29, "message": ""})"));
    EXPECT_TRUE(j.at("cases").at(1).at("status").is_null());
    EXPECT_TRUE(j.at("cases").at(1).at("report_us").is_null());
    EXPECT_EQ(j.at("cases").at(1).at("verdict"), "crashed");
}

TEST(ResultsJson, RoundTrip)
{
    const auto text = results_to_json(sample());
    // Comparing texts covers each written field without needing an equality operator on
    // RunResults.
    EXPECT_EQ(results_to_json(results_from_json(text, "x.json")), text);
    auto unnamed = sample();
    // A run without a name is written as null and must read back as no name, not as an empty
    // string.
    unnamed.name.reset();
    const auto unnamed_text = results_to_json(unnamed);
    EXPECT_TRUE(nlohmann::json::parse(unnamed_text).at("name").is_null());
    EXPECT_EQ(results_from_json(unnamed_text, "x.json").name, std::nullopt);
}

// Each target's tools, by its name; "versions" stays the first target's, as
// results of one target have it, and older results of several targets held.
TEST(ResultsJson, VersionsOfEachTarget)
{
    // A run of one target gets no target_versions, since versions already says it all.
    EXPECT_FALSE(nlohmann::json::parse(results_to_json(sample())).contains("target_versions"));
    auto several = sample();
    several.target = "riscv64,amd64";
    several.versions.push_back({"amd64", {"gcc 12.2.0", "", "1.0.0"}});
    const auto text = results_to_json(several);
    const auto j = nlohmann::json::parse(text);
    EXPECT_EQ(j.at("versions").at("compiler"), "riscv64-linux-gnu-gcc 12");
    EXPECT_EQ(j.at("target_versions"), nlohmann::json::parse(R"({
        "riscv64": {"compiler": "riscv64-linux-gnu-gcc 12", "emulator": "qemu-riscv64 7.2",
                    "vxlib": "1.0.0"},
        "amd64": {"compiler": "gcc 12.2.0", "emulator": "", "vxlib": "1.0.0"}})"));
    EXPECT_EQ(results_to_json(results_from_json(text, "x.json")), text);

    // Without target_versions there is one set of tools for two targets. It is credited to the
    // first name in "riscv64,amd64", so one entry is read and amd64 gets none.
    auto older = j;
    older.erase("target_versions");
    const auto read = results_from_json(older.dump(), "older.json");
    ASSERT_EQ(read.versions.size(), 1u);
    EXPECT_EQ(read.versions[0].target, "riscv64");
    EXPECT_EQ(read.versions[0].versions.emulator, "qemu-riscv64 7.2");
    older.erase("versions");
    EXPECT_TRUE(results_from_json(older.dump(), "oldest.json").versions.empty());
}

TEST(ResultsJson, BytesThatAreNotUtf8AreReplaced)
{
    auto r = sample();
    // The byte 0xff cannot occur in UTF-8, and the parser would reject the document if it were
    // written as it is. U+FFFD, the bytes ef bf bd, takes its place, so this message does not
    // survive a round trip.
    r.cases[1].message = "bad \xff byte";
    const auto j = nlohmann::json::parse(results_to_json(r));
    EXPECT_EQ(j.at("cases").at(1).at("message"), "bad \xef\xbf\xbd byte");
}

TEST(ResultsJson, EveryVerdictName)
{
    for (const char* name :
         {"passed", "wrong-output", "wrong-status", "timed-out", "crashed", "output-too-large",
          "build-failed", "no-expected", "built", "wrong-build-error", "not-run"}) {
        // Both directions must agree, because results files store the name and reading turns it
        // back into the verdict.
        const auto verdict = parse_verdict(name);
        ASSERT_TRUE(verdict) << name;
        EXPECT_EQ(verdict_name(*verdict), name);
    }
    EXPECT_EQ(parse_verdict("failed"), std::nullopt);
}

TEST(ResultsJson, BadFilesAreSetupErrors)
{
    // Three ways to fail: text that is no JSON, JSON without the expected fields, and a case whose
    // verdict has an unknown name.
    EXPECT_THROW(results_from_json("not json", "x.json"), SetupError);
    EXPECT_THROW(results_from_json("{}", "x.json"), SetupError);
    EXPECT_THROW(results_from_json(R"({"cases": [{"name": "a", "verdict": "odd"}]})", "x.json"),
                 SetupError);
    try {
        results_from_json("{}", "x.json");
    }
    catch (const SetupError& e) {
        // The compared prefix is 34 characters long, including the space after the comma. What
        // follows it is left free to change.
        EXPECT_EQ(std::string(e.what()).substr(0, 34), "x.json: expected vxcheck results, ");
    }
}

} // namespace
