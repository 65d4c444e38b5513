/*
 * Starts a browser with two pipes, sends it commands as JSON and sorts what comes back. call
 * writes one command and reads until the answer with its id; next_message cuts the byte stream
 * into messages for it and for wait_for. Events met on the way go into events_, where wait_for
 * looks before it reads. The deadline set in the constructor bounds all these waits together, not
 * each one.
 */
#include "devtools_pipe.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process_runner.hpp"
#include "test_support.hpp"

using json = nlohmann::json;

namespace vxcheck::test {

namespace {

// Reads errno, so call it straight after the failed call.
[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

} // namespace

DevToolsPipe::DevToolsPipe(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment,
                           const std::filesystem::path& log, std::chrono::seconds limit)
    : log_(log), deadline_(std::chrono::steady_clock::now() + limit)
{
    // A browser that went away is an error of the next read, not the end of the test.
    std::signal(SIGPIPE, SIG_IGN);
    int to_browser[2];
    int from_browser[2];
    // Close-on-exec keeps this process's own ends out of the browser, which would otherwise hold
    // its command pipe open itself.
    if (::pipe2(to_browser, O_CLOEXEC) != 0 || ::pipe2(from_browser, O_CLOEXEC) != 0)
        fail("pipe");
    const int output = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (output < 0 || nothing < 0)
        fail("open");
    // Built before the fork, so that the child makes only system calls until execve.
    auto args = c_strings(argv);
    auto env = c_strings(environment);
    pid_ = ::fork();
    if (pid_ < 0)
        fail("fork");
    // Child and parent both set the group, so that it exists whichever of them runs first.
    if (pid_ == 0) {
        ::setpgid(0, 0);
        // Copies above 4 first, so that placing them at 3 and 4 overwrites
        // neither; dup2 leaves the placed ones open across exec.
        const int in = ::fcntl(to_browser[0], F_DUPFD_CLOEXEC, 10);
        // If a pipe end were already 3, dup2 onto 3 would do nothing and leave its close-on-exec
        // flag set; the copy from 10 up avoids that too.
        const int out = ::fcntl(from_browser[1], F_DUPFD_CLOEXEC, 10);
        if (in < 0 || out < 0 || ::dup2(nothing, 0) < 0 || ::dup2(output, 1) < 0 ||
            ::dup2(output, 2) < 0 || ::dup2(in, 3) < 0 || ::dup2(out, 4) < 0)
            ::_exit(127);
        ::execve(args[0], args.data(), env.data());
        ::_exit(127);
    }
    ::setpgid(pid_, pid_);
    ::close(to_browser[0]);
    ::close(from_browser[1]);
    ::close(output);
    ::close(nothing);
    // With the browser's ends closed here, its exit shows as a read of 0 bytes in next_message.
    commands_ = to_browser[1];
    answers_ = from_browser[0];
}

DevToolsPipe::~DevToolsPipe()
{
    // Past the deadline this call hardly waits, and whatever it throws must not leave the
    // destructor.
    try {
        call("Browser.close");
    }
    catch (const std::exception&) {
        // killed below
    }
    ::close(commands_);
    ::close(answers_);
    ends(pid_, std::chrono::seconds(10));
    ::kill(-pid_, SIGKILL); // the group is the browser's until it is reaped
    ::waitpid(pid_, nullptr, 0);
}

std::string DevToolsPipe::log_end() const
{
    const auto text = read_file(log_);
    // A log of 5000 bytes starts at 3000, one of 500 at 0.
    return text.substr(text.size() - std::min<std::size_t>(text.size(), 2000));
}

json DevToolsPipe::next_message()
{
    for (;;) {
        // One read can bring several messages or a piece of one; the rest stays in unread_ for the
        // next round or call.
        const auto end = unread_.find('\0');
        if (end != std::string::npos) {
            auto message = json::parse(unread_.substr(0, end));
            unread_.erase(0, end + 1);
            return message;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline_ - std::chrono::steady_clock::now());
        pollfd ready{answers_, POLLIN, 0};
        // A negative timeout would make poll wait forever, hence the floor of 0.
        const int polled =
            ::poll(&ready, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (polled == 0)
            throw std::runtime_error("chromium gave no answer in time");
        if (polled < 0 && errno != EINTR)
            fail("poll");
        char buffer[1 << 16];
        const auto got = ::read(answers_, buffer, sizeof buffer);
        if (got == 0)
            throw std::runtime_error("chromium closed its pipe; its log ends:\n" + log_end());
        if (got < 0 && errno != EINTR)
            fail("read");
        if (got > 0)
            unread_.append(buffer, static_cast<std::size_t>(got));
    }
}

json DevToolsPipe::call(const std::string& method, const json& params, const std::string& session)
{
    json command = {{"id", ++last_id_}, {"method", method}, {"params", params}};
    if (!session.empty())
        command["sessionId"] = session;
    // The NUL counts in text.size() and so is sent; dump escapes control characters, so none
    // occurs earlier.
    const auto text = command.dump() + '\0';
    // A pipe may take only part of the text.
    for (std::size_t done = 0; done < text.size();) {
        const auto written = ::write(commands_, text.data() + done, text.size() - done);
        if (written < 0 && errno != EINTR)
            fail("write to chromium");
        done += written > 0 ? static_cast<std::size_t>(written) : 0;
    }
    for (;;) {
        auto message = next_message();
        if (!message.contains("id")) {
            events_.push_back(std::move(message));
            continue;
        }
        // An answer to an earlier command whose call threw before reading it.
        if (message.at("id") != last_id_)
            continue;
        if (message.contains("error"))
            throw std::runtime_error(method + ": " + message.at("error").dump());
        return message.at("result");
    }
}

json DevToolsPipe::wait_for(const std::string& event, const std::string& session)
{
    const auto is_it = [&](const json& message) {
        // A message without a sessionId matches an empty session.
        return message.value("method", "") == event && message.value("sessionId", "") == session;
    };
    const auto seen = std::find_if(events_.begin(), events_.end(), is_it);
    if (seen != events_.end()) {
        auto message = std::move(*seen);
        // Removed, so that a second wait for the same event gets the next one.
        events_.erase(seen);
        return message;
    }
    for (;;) {
        auto message = next_message();
        if (is_it(message))
            return message;
        if (!message.contains("id"))
            events_.push_back(std::move(message));
    }
}

} // namespace vxcheck::test
