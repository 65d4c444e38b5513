/*
 * Starts a program in a child process, waits for it and returns the bytes it wrote with its
 * status. Both ways in, text input and a file to read, end in run_with_input, which forks. The
 * child wires its descriptors to temporary files and execs, while the parent waits and then reads
 * those files back. Files rather than pipes hold the output, so a child that writes a lot cannot
 * block on a parent that is not reading.
 */
#include "process.hpp"

#include "emulator.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace vxtest {

TempFile::TempFile()
{
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir != nullptr ? dir : "/tmp") + "/vxtest-XXXXXX";
    // mkstemp overwrites the six X characters in place, so path_ ends up holding the name of the
    // file really created.
    fd_ = mkstemp(path_.data());
    if (fd_ < 0)
        throw std::runtime_error("cannot create a temporary file");
}

TempFile::~TempFile()
{
    close(fd_);
    unlink(path_.c_str());
}

std::string TempFile::contents() const
{
    // Opening the path anew gives this stream its own offset, so it reads from the first byte
    // wherever the child left the shared descriptor.
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void TempFile::write_all(const std::string& text) const
{
    // Writing through a separate stream leaves the offset of fd_ at zero, where the child starts
    // to read. The temporary stream is flushed and closed at the end of the statement.
    std::ofstream(path_, std::ios::binary) << text;
}

namespace {

void connect_stdout(Output output, int out_fd, int err_fd)
{
    switch (output) {
    case Output::separate:
        dup2(out_fd, 1);
        break;
    case Output::merged:
        // Descriptors 1 and 2 now share one open file and one offset, so each write lands after
        // the last, whichever stream it came from.
        dup2(err_fd, 1);
        break;
    case Output::full: {
        const int full = open("/dev/full", O_WRONLY);
        dup2(full, 1);
        // When standard input is closed, open returns the lowest free descriptor, 0, and this
        // close leaves input closed again.
        close(full);
        break;
    }
    case Output::closed:
        close(1);
        break;
    case Output::error_closed:
        dup2(out_fd, 1);
        close(2);
        break;
    }
}

// The command line, with the emulator first for a program built for
// another architecture.
std::vector<std::string> command_line(const std::string& program,
                                      const std::vector<std::string>& args)
{
    std::vector<std::string> words = emulator_words();
    words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

// Only async-signal-safe calls are made between fork and exec.  The
// alarm survives exec, so a child past its deadline is ended by SIGALRM.
[[noreturn]] void exec_child(char* const* argv, bool has_input, int in_fd, Output output,
                             int out_fd, int err_fd, unsigned deadline_seconds)
{
    if (has_input)
        dup2(in_fd, 0);
    else
        close(0);
    // This precedes connect_stdout, because Output::error_closed closes descriptor 2 there and a
    // later dup2 would open it again.
    dup2(err_fd, 2);
    connect_stdout(output, out_fd, err_fd);
    alarm(deadline_seconds);
    execv(argv[0], argv);
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent, which would otherwise run or be flushed twice.
    _exit(127);
}

} // namespace

std::vector<std::string> split_words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::string::size_type begin = 0;
    // The step searches from the begin that the body has just moved, so two newlines in a row
    // yield an empty line.
    for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', begin)) {
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

namespace {

// in_fd < 0 runs the program with standard input closed.
ProcessResult run_with_input(const std::string& program, const std::vector<std::string>& args,
                             int in_fd, Output output, unsigned deadline_seconds)
{
    TempFile out, err;
    // Built before the fork, since allocating memory in the child would not be async-signal-safe.
    // argv points into these strings, so words must stay unchanged until the exec.
    std::vector<std::string> words = command_line(program, args);
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("cannot fork");
    if (pid == 0)
        exec_child(argv.data(), in_fd >= 0, in_fd, output, out.fd(), err.fd(), deadline_seconds);
    int wait_status = 0;
    // A signal handled by the parent can interrupt the wait, which is then simply repeated.
    while (waitpid(pid, &wait_status, 0) < 0)
        if (errno != EINTR)
            throw std::runtime_error("cannot wait for " + program);
    if (WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == SIGALRM)
        throw std::runtime_error(program + " did not finish within " +
                                 std::to_string(deadline_seconds) + " s");
    // A child ended by SIGABRT, signal 6, is reported as 134.
    const int status =
        WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    return {out.contents(), err.contents(), status};
}

} // namespace

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::optional<std::string>& input, Output output,
                          unsigned deadline_seconds)
{
    if (!input.has_value())
        return run_with_input(program, args, -1, output, deadline_seconds);
    TempFile in;
    in.write_all(*input);
    return run_with_input(program, args, in.fd(), output, deadline_seconds);
}

ProcessResult run_process_reading(const std::string& program, const std::vector<std::string>& args,
                                  const std::string& path, Output output, unsigned deadline_seconds)
{
    // The child's copy on descriptor 0 does not inherit the close-on-exec flag, so the program
    // sees its input there and not a second descriptor for it.
    const int in_fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in_fd < 0)
        throw std::runtime_error("cannot open " + path);
    try {
        ProcessResult result = run_with_input(program, args, in_fd, output, deadline_seconds);
        close(in_fd);
        return result;
    }
    catch (...) {
        close(in_fd);
        throw;
    }
}

} // namespace vxtest
