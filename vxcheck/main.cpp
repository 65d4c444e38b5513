// vxcheck: runs a suite of test programs on a target and checks their
// output and exit status; merges the results of shards.
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli.hpp"
#include "compare.hpp"

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args.front() == "merge")
        return vxcheck::merge_main({args.begin() + 1, args.end()}, std::cout, std::cerr);
    if (!args.empty() && args.front() == "compare")
        return vxcheck::run_compare({args.begin() + 1, args.end()}, std::cout, std::cerr);
    return vxcheck::run_main(args, std::cout, std::cerr, ::isatty(STDOUT_FILENO) != 0);
}
