// vxcheck: runs a suite of test programs on a target and checks their
// output and exit status; merges the results of shards.
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli.hpp"
#include "console_buffer.hpp"

namespace {

int command(const std::vector<std::string>& args)
{
    if (!args.empty() && args.front() == "merge")
        return vxcheck::merge_main({args.begin() + 1, args.end()}, std::cout, std::cerr);
    if (!args.empty() && args.front() == "report")
        return vxcheck::report_main({args.begin() + 1, args.end()}, std::cout, std::cerr);
    if (!args.empty() && args.front() == "compare")
        return vxcheck::compare_main({args.begin() + 1, args.end()}, std::cout, std::cerr);
    return vxcheck::run_main(args, std::cout, std::cerr, ::isatty(STDOUT_FILENO) != 0);
}

// Output that was lost is a failure of vxcheck's own, whatever the cases
// did; only a signal that stopped the run says more (a closed terminal's
// SIGHUP takes its output with it).
int with_output_written(int status, const vxcheck::ConsoleBuffer& console)
{
    std::cout.flush();
    if (console.error() == 0)
        return status;
    std::cerr << "vxcheck: cannot write standard output: " << std::strerror(console.error())
              << "\n";
    return status > 128 ? status : 2;
}

} // namespace

int main(int argc, char** argv)
{
    // A reader that went away is a failed write, not the end of the run:
    // the results files are still written.
    std::signal(SIGPIPE, SIG_IGN);
    vxcheck::ConsoleBuffer console(STDOUT_FILENO);
    auto* const standard = std::cout.rdbuf(&console);
    const int status = with_output_written(command({argv + 1, argv + argc}), console);
    std::cout.rdbuf(standard);
    return status;
}
