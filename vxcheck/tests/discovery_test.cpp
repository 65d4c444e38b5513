/*
 * Checks how a directory tree becomes a list of cases. Each test fills a temporary directory with
 * small files, runs discover_cases on it and compares the names, kinds and paths that come back;
 * what decides is a file's name, its place in the tree and its execute permission. The test of
 * programs per target goes on to case_for_target, which narrows a discovered case to one target or
 * gives nothing.
 */
#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>

#include "discovery.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using namespace vxcheck;

namespace {

// The file is written first, as permissions can be set only on a file that exists. The execute
// permission is what sets "b", a case, apart from "data", which is none.
void make_executable(const fs::path& path)
{
    test::write_file(path, "#!/bin/sh\n");
    fs::permissions(path, fs::perms::owner_all);
}

TEST(Discovery, CasesWithTheirFiles)
{
    test::TempDir dir;
    const auto& s = dir.path();
    test::write_file(s / "a.c", "");
    test::write_file(s / "a.in", "");
    test::write_file(s / "a.out", "");
    test::write_file(s / "a.status", "");
    make_executable(s / "b");
    test::write_file(s / "b.out", "");
    test::write_file(s / "sub/deeper/c.s", "");
    test::write_file(s / "sub/d.S", "");
    test::write_file(s / "e.mc", "");
    test::write_file(s / "both.c", ""); // a source wins over an executable
    make_executable(s / "both");
    test::write_file(s / "two.v1.c", ""); // the stem keeps its inner dots
    // not cases
    test::write_file(s / "only.out", "");
    test::write_file(s / "only.in", "");
    test::write_file(s / "notes.txt", "");
    test::write_file(s / "data", ""); // not executable
    // Names that begin with a dot are passed over, directories as well as files: the extension .c
    // would otherwise make cases of both.
    test::write_file(s / ".vxcheck-cache/x/f.c", "");
    test::write_file(s / ".hidden.c", "");

    const auto cases = discover_cases(s, "mc");
    std::vector<std::string> names;
    for (const auto& c : cases)
        names.push_back(c.name);
    // The order is compared too. "sub/d" sorts before "sub/deeper/c", and the indices used below
    // rely on it.
    EXPECT_EQ(names,
              (std::vector<std::string>{"a", "b", "both", "e", "sub/d", "sub/deeper/c", "two.v1"}));

    EXPECT_EQ(cases[0].kind, ProgramKind::c_source);
    EXPECT_EQ(cases[0].program, s / "a.c");
    EXPECT_EQ(cases[0].input, s / "a.in");
    EXPECT_EQ(cases[0].expected, s / "a.out");
    EXPECT_EQ(cases[0].status, s / "a.status");
    EXPECT_EQ(cases[1].kind, ProgramKind::executable);
    EXPECT_EQ(cases[1].input, std::nullopt);
    EXPECT_EQ(cases[1].status, std::nullopt);
    EXPECT_EQ(cases[2].kind, ProgramKind::c_source);
    EXPECT_EQ(cases[3].kind, ProgramKind::custom);
    // A program without an expected output is still a case.
    EXPECT_EQ(cases[3].expected, std::nullopt);
    EXPECT_EQ(cases[4].kind, ProgramKind::assembly);
    EXPECT_EQ(cases[5].kind, ProgramKind::assembly);
}

// The rows fix one order of preference: custom source, assembly, C source, executable. Directory
// iteration has no specified order, so a choice that hung on the file seen first could pass on one
// file system and fail on another.
TEST(Discovery, OneProgramOfAStemWhateverTheDirectoryOrder)
{
    struct Row {
        const char* stem;
        std::vector<const char*> extensions; // "" is the executable
        const char* chosen;
    };
    // Stems of several names, so that the files come in several orders.
    const std::vector<Row> table = {
        {"all", {"", ".c", ".s", ".mc"}, ".mc"}, {"lla", {".mc", ".s", ".c", ""}, ".mc"},
        {"no_custom", {"", ".c", ".S"}, ".S"},   {"motsuc_on", {".S", ".c", ""}, ".S"},
        {"c_and_run", {".c", ""}, ".c"},         {"run_and_c", {"", ".c"}, ".c"},
        {"custom_and_c", {".c", ".mc"}, ".mc"},  {"custom_and_run", {"", ".mc"}, ".mc"},
        {"asm_and_run", {"", ".s"}, ".s"},
    };
    test::TempDir dir;
    for (const auto& row : table)
        for (const auto* ext : row.extensions) {
            const auto file = dir.path() / (std::string(row.stem) + ext);
            if (*ext == '\0')
                make_executable(file);
            else
                test::write_file(file, "");
        }
    const auto cases = discover_cases(dir.path(), "mc");
    std::map<std::string, fs::path> programs;
    for (const auto& c : cases)
        programs[c.name] = c.program;
    // A stem that was not found reads as an empty path through operator[], so its row fails and
    // the others are still checked.
    for (const auto& row : table)
        EXPECT_EQ(programs[row.stem], dir.path() / (std::string(row.stem) + row.chosen))
            << row.stem;
}

TEST(Discovery, ProgramsPerTarget)
{
    test::TempDir dir;
    const auto& s = dir.path();
    const std::set<std::string> arches{"amd64", "arm64", "riscv64"};
    test::write_file(s / "p.amd64.s", "");
    test::write_file(s / "p.riscv64.c", "");
    test::write_file(s / "p.riscv64.S", ""); // assembly is preferred, as for one target
    test::write_file(s / "p.c", "");         // the target-neutral program
    test::write_file(s / "p.out", "");
    test::write_file(s / "q.arm64.mc", "");
    test::write_file(s / "q.out", "");
    test::write_file(s / "r.sparc.s", ""); // no target of the list: a stem with a dot
    test::write_file(s / "riscv64/own.s", "");
    test::write_file(s / "x/amd64/deep.c", "");
    const auto cases = discover_cases(s, "mc", arches);
    std::map<std::string, Case> by_name;
    for (const auto& c : cases)
        by_name[c.name] = c;
    // The four programs of p fold into one case, beside q, r.sparc, riscv64/own and x/amd64/deep.
    // It is an ASSERT because at() below throws on a missing name.
    ASSERT_EQ(by_name.size(), 5u);
    const auto& p = by_name.at("p");
    // Only amd64 and riscv64 count: p.riscv64.c lost to p.riscv64.S, and p.c is the fallback for
    // targets without a program of their own, here arm64.
    EXPECT_EQ(p.target_programs.size(), 2u);
    EXPECT_EQ(case_for_target(p, "amd64")->program, s / "p.amd64.s");
    EXPECT_EQ(case_for_target(p, "riscv64")->program, s / "p.riscv64.S");
    EXPECT_EQ(case_for_target(p, "riscv64")->kind, ProgramKind::assembly);
    EXPECT_EQ(case_for_target(p, "arm64")->program, s / "p.c");
    EXPECT_EQ(case_for_target(p, "arm64")->expected, s / "p.out");
    const auto& q = by_name.at("q");
    EXPECT_EQ(case_for_target(q, "arm64")->kind, ProgramKind::custom);
    // q has a program for arm64 only and no target-neutral one to fall back on.
    EXPECT_EQ(case_for_target(q, "amd64"), std::nullopt);
    EXPECT_TRUE(by_name.contains("r.sparc"));
    // A directory named after a target, at any depth, ties its cases to that target, and the
    // directory stays in the name.
    EXPECT_EQ(by_name.at("riscv64/own").only_target, "riscv64");
    EXPECT_EQ(by_name.at("x/amd64/deep").only_target, "amd64");
    EXPECT_EQ(p.only_target, std::nullopt);
}

TEST(Discovery, CustomSourcesOnlyWithACompileCommand)
{
    test::TempDir dir;
    test::write_file(dir.path() / "e.mc", "");
    test::write_file(dir.path() / "f.", ""); // an empty extension is none
    EXPECT_TRUE(discover_cases(dir.path(), "").empty());
}

TEST(Discovery, MissingSuiteThrows)
{
    test::TempDir dir;
    EXPECT_THROW(discover_cases(dir.path() / "none", ""), fs::filesystem_error);
}

} // namespace
