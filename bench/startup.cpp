// Times whole runs of programs, interleaved so that the machine's noise
// falls on all of them alike, and prints each one's median against the
// first's.
//   startup RUNS PROGRAM[=INPUT_FILE]...
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Handed to posix_spawn so that every child runs in this process's own environment.
extern char** environ;

namespace {

struct Program {
    std::string path;
    std::string input;
    std::vector<double> micros;
};

Program parse(const std::string& argument)
{
    // The split is at the first '=', so a program path cannot hold one but an input path can:
    // "a=b=c" gives path "a" and input "b=c".
    const auto equals = argument.find('=');
    if (equals == std::string::npos)
        return {argument, "/dev/null", {}};
    return {argument.substr(0, equals), argument.substr(equals + 1), {}};
}

double run_once(const Program& program)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These opens happen in the child, so this process keeps its own output for the table and for
    // messages.
    posix_spawn_file_actions_addopen(&actions, 0, program.input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program.path.c_str()), nullptr};
    // The clock starts once the file actions are ready, so a time covers the spawn, the program's
    // run and the wait for its exit.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.path.c_str(), &actions, nullptr, argv, environ) != 0) {
        std::perror(program.path.c_str());
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    // A run that failed measured something else than the program's work.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s < %s did not exit with status 0\n", program.path.c_str(),
                     program.input.c_str());
        std::exit(1);
    }
    return std::chrono::duration<double, std::micro>(end - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone. There must be at least one value; of
// an even number, the upper middle one is taken: 1, 2, 3, 4 gives 3.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup RUNS PROGRAM[=INPUT_FILE]...\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    // atoi gives 0 for text that does not start with a number, so that is refused here too; median
    // also relies on at least one run.
    if (runs < 1) {
        std::fprintf(stderr, "startup: RUNS must be a whole number of at least 1, found \"%s\"\n",
                     argv[1]);
        return 2;
    }
    std::vector<Program> programs;
    for (int i = 2; i < argc; ++i)
        programs.push_back(parse(argv[i]));
    for (int r = 0; r < runs; ++r)
        for (auto& program : programs)
            program.micros.push_back(run_once(program));
    // The first program's own ratio is thus 1.000; with medians of 200 and 300 us, the second
    // shows 1.500.
    const double reference = median(programs.front().micros);
    std::printf("%-40s %10s %8s\n", "program (median of runs)", "us", "ratio");
    for (const auto& program : programs) {
        const double m = median(program.micros);
        std::printf("%-40s %10.1f %8.3f\n", program.path.c_str(), m, m / reference);
    }
    return 0;
}
