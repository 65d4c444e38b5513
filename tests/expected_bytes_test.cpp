// Both programs on every input in tests/inputs/: standard output, standard
// error and exit status must be the bytes checked in beside the input
// (NAME.out, NAME.err, NAME.status for floatcalc on NAME.txt).  condcalc
// reads nothing, so its one set of bytes (condcalc.*) holds for every input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "process.hpp"

namespace {

namespace fs = std::filesystem;

struct Case {
    std::string program;
    fs::path input;
    fs::path expected; // the expected files' path without their extension
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << fs::path(c.program).filename().string() << " < " << c.input.filename().string();
}

std::string contents_of(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        ADD_FAILURE() << "cannot read " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<Case> cases()
{
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(VXTEST_INPUT_DIR))
        if (entry.path().extension() == ".txt")
            inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    std::vector<Case> all;
    const fs::path condcalc_expected = fs::path(VXTEST_INPUT_DIR) / "condcalc";
    for (const auto& input : inputs) {
        all.push_back({FLOATCALC_PATH, input, fs::path(input).replace_extension()});
        all.push_back({CONDCALC_PATH, input, condcalc_expected});
    }
    return all;
}

std::string case_name(const testing::TestParamInfo<Case>& info)
{
    std::string name =
        fs::path(info.param.program).filename().string() + "_" + info.param.input.stem().string();
    std::replace_if(
        name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) == 0; }, '_');
    return name;
}

class ExpectedBytes : public testing::TestWithParam<Case> {};

TEST_P(ExpectedBytes, StreamsAndStatusAreTheCheckedInBytes)
{
    const Case& c = GetParam();
    const auto result = vxtest::run_process(c.program, {}, contents_of(c.input));
    fs::path expected = c.expected;
    EXPECT_EQ(result.out, contents_of(expected.replace_extension(".out")));
    EXPECT_EQ(result.err, contents_of(expected.replace_extension(".err")));
    EXPECT_EQ(std::to_string(result.status) + "\n",
              contents_of(expected.replace_extension(".status")));
}

INSTANTIATE_TEST_SUITE_P(EveryInput, ExpectedBytes, testing::ValuesIn(cases()), case_name);

} // namespace
