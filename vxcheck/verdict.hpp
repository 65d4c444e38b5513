// The verdict on one run of a case's program.
#ifndef VXCHECK_VERDICT_HPP
#define VXCHECK_VERDICT_HPP

#include <string>

#include "expected.hpp"
#include "process_runner.hpp"
#include "results.hpp"

namespace vxcheck {

struct JudgeOptions {
    bool status_in_output = false; // compare the output as that form stores it
    bool full_diff = false;        // a unified diff in the message of a wrong output
    double timeout_s = 10;
    std::size_t output_limit = 0;
};

CaseResult judge(const std::string& name, const Expectation& expected,
                 const ProcessOutcome& outcome, const JudgeOptions& options);

} // namespace vxcheck

#endif
