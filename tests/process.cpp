#include "process.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace vxtest {
namespace {

class TempFile {
public:
    TempFile() {
        const char *dir = std::getenv("TMPDIR");
        path_ = std::string(dir != nullptr ? dir : "/tmp") + "/vxtest-XXXXXX";
        fd_ = mkstemp(path_.data());
        if (fd_ < 0) throw std::runtime_error("cannot create a temporary file");
    }
    ~TempFile() {
        close(fd_);
        unlink(path_.c_str());
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    int fd() const { return fd_; }
    std::string contents() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void write_all(const std::string &text) const {
        std::ofstream(path_, std::ios::binary) << text;
    }

private:
    std::string path_;
    int fd_;
};

void connect_stdout(Output output, int out_fd, int err_fd) {
    switch (output) {
    case Output::separate: dup2(out_fd, 1); break;
    case Output::merged: dup2(err_fd, 1); break;
    case Output::full: dup2(open("/dev/full", O_WRONLY), 1); break;
    case Output::closed: close(1); break;
    }
}

[[noreturn]] void exec_child(const std::string &program, const std::vector<std::string> &args,
                             const std::optional<std::string> &input, int in_fd, Output output,
                             int out_fd, int err_fd) {
    if (input) dup2(in_fd, 0); else close(0);
    dup2(err_fd, 2);
    connect_stdout(output, out_fd, err_fd);
    std::vector<std::string> words = split_words(VXTEST_EMULATOR);
    words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

}  // namespace

std::vector<std::string> split_words(const std::string &text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::string::size_type begin = 0;
    for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', begin)) {
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

ProcessResult run_process(const std::string &program, const std::vector<std::string> &args,
                          const std::optional<std::string> &input, Output output) {
    TempFile in, out, err;
    in.write_all(input.value_or(""));
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot fork");
    if (pid == 0) exec_child(program, args, input, in.fd(), output, out.fd(), err.fd());
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    const int status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status)
                                              : 128 + WTERMSIG(wait_status);
    return {out.contents(), err.contents(), status};
}

}  // namespace vxtest
