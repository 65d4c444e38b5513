// Runs a program as a separate process, so that tests see exactly what a
// user sees: the bytes of both streams, their order, and the exit status.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vxtest {

enum class Output {
    separate,     // standard output and standard error captured apart
    merged,       // both streams into one file, in the order they arrive
    full,         // standard output is /dev/full
    closed,       // standard output is closed
    error_closed, // standard output captured, standard error closed
};

// A file of its own under TMPDIR (or /tmp), removed when destroyed, so
// that suites running at once never share one.
class TempFile {
public:
    TempFile();
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    std::string contents() const;
    void write_all(const std::string& text) const;

private:
    std::string path_;
    int fd_;
};

struct ProcessResult {
    std::string out; // empty when merged: everything is in err
    std::string err;
    int status; // the exit status, or 128 plus the signal number
};

std::vector<std::string> split_words(const std::string& text);

// The lines of text, each without its newline; text after the last
// newline is not a line.
std::vector<std::string> lines_of(const std::string& text);

// A child that runs longer than its deadline is ended, and the run throws;
// emulated programs are slow, but none of the tests' programs takes a second.
inline constexpr unsigned kDeadlineSeconds = 60;

// Input nullopt runs the program with standard input closed.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::optional<std::string>& input, Output output = Output::separate,
                          unsigned deadline_seconds = kDeadlineSeconds);

// Standard input is the file or folder at path, opened for reading.
ProcessResult run_process_reading(const std::string& program, const std::vector<std::string>& args,
                                  const std::string& path, Output output = Output::separate,
                                  unsigned deadline_seconds = kDeadlineSeconds);

} // namespace vxtest
