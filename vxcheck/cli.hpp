// The command line of vxcheck: a run of a suite, `vxcheck merge` and
// `vxcheck compare`.
#ifndef VXCHECK_CLI_HPP
#define VXCHECK_CLI_HPP

#include <ostream>
#include <string>
#include <vector>

namespace vxcheck {

// Each takes the words after the program's name (after "merge" for
// merge_main) and returns the exit status: 0 when every selected case
// passed, 1 when any failed, 2 for a usage or set-up error.
int run_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             bool terminal);
int merge_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// `vxcheck compare`: 0 when both files were read and compared, 2 otherwise.
int compare_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// `vxcheck report`: 0 when the report was written, 2 for a usage or set-up error.
int report_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace vxcheck

#endif
