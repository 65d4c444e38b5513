#include "process_runner.hpp"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <set>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vxcheck {

namespace {

using Clock = std::chrono::steady_clock;

std::mutex groups_lock;
std::set<pid_t> running_groups;
bool groups_stopped = false; // once the running groups were killed, so is every later one

void add_group(pid_t group)
{
    const std::lock_guard lock(groups_lock);
    running_groups.insert(group);
    if (groups_stopped)
        ::kill(-group, SIGKILL);
}

// Kills the group and forgets it while its leader is still unreaped, so
// that its number cannot have been taken by another group.
void kill_group(pid_t group)
{
    const std::lock_guard lock(groups_lock);
    ::kill(-group, SIGKILL);
    running_groups.erase(group);
}

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

struct Pipe {
    Fd read;
    Fd write;
};

bool make_pipe(Pipe& p)
{
    int fds[2];
    // Close-on-exec, so that programs started at the same time by other
    // threads do not inherit this case's pipes and hold them open.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    p.read.reset(fds[0]);
    p.write.reset(fds[1]);
    // The program's end is blocking, as a program expects.
    ::fcntl(fds[1], F_SETFL, 0);
    return true;
}

// pidfd_open, called directly since older C libraries lack the wrapper.
int open_pidfd(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

std::vector<char*> c_strings(const std::vector<std::string>& words)
{
    std::vector<char*> result;
    for (const auto& w : words)
        result.push_back(const_cast<char*>(w.c_str()));
    result.push_back(nullptr);
    return result;
}

struct Stream {
    int fd;
    std::string* text;
    bool open = true;
};

// Reads what is there without blocking.  Returns false when the stream
// exceeded the limit.
bool drain(Stream& s, std::size_t limit)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(s.fd, buffer, sizeof buffer);
        if (n > 0) {
            const auto room = limit - std::min(limit, s.text->size());
            s.text->append(buffer, std::min(room, static_cast<std::size_t>(n)));
            if (static_cast<std::size_t>(n) > room)
                return false;
            continue;
        }
        if (n == 0)
            s.open = false;
        else if (errno == EINTR)
            continue;
        else if (errno != EAGAIN)
            s.open = false;
        return true;
    }
}

bool exited_without_reaping(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

double seconds(const timeval& tv)
{
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
}

// Waits for the program's end, its deadline, or too much output, reading
// both streams meanwhile.  The program is left unreaped, so that its
// process group cannot be taken by another process before it is killed.
void watch(pid_t pid, Stream streams[2], const ProcessRequest& request, Clock::time_point deadline,
           ProcessOutcome& outcome)
{
    Fd pidfd(open_pidfd(pid));
    for (;;) {
        if (exited_without_reaping(pid))
            return;
        const auto now = Clock::now();
        if (now >= deadline) {
            outcome.timed_out = true;
            return;
        }
        pollfd fds[3];
        nfds_t count = 0;
        for (int i = 0; i < 2; ++i)
            if (streams[i].open)
                fds[count++] = {streams[i].fd, POLLIN, 0};
        if (pidfd.get() >= 0)
            fds[count++] = {pidfd.get(), POLLIN, 0};
        // Without a pidfd the end of the program is noticed by looking often.
        const long long most_ms = pidfd.get() < 0 ? 5 : std::numeric_limits<int>::max();
        const auto wait_ms = std::min<long long>(
            std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count(), most_ms);
        if (::poll(fds, count, static_cast<int>(wait_ms)) < 0 && errno != EINTR)
            return;
        for (int i = 0; i < 2; ++i) {
            if (streams[i].open && !drain(streams[i], request.output_limit)) {
                outcome.output_too_large = true;
                return;
            }
        }
    }
}

} // namespace

std::vector<std::string> reduced_environment()
{
    const char* path = std::getenv("PATH");
    return {std::string("PATH=") + (path ? path : "/usr/bin:/bin"), "LC_ALL=C"};
}

std::vector<std::string> full_environment()
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    return env;
}

void kill_running_groups()
{
    const std::lock_guard lock(groups_lock);
    groups_stopped = true;
    for (pid_t group : running_groups)
        ::kill(-group, SIGKILL);
}

std::optional<std::string> command_output(const std::vector<std::string>& argv,
                                          const std::vector<std::string>& environment)
{
    ProcessRequest request;
    request.argv = argv;
    request.environment = environment;
    request.timeout = std::chrono::seconds(60);
    auto outcome = run_process(request);
    if (outcome.exit_status != 0)
        return std::nullopt;
    return std::move(outcome.out);
}

void disable_core_dumps()
{
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
}

ProcessOutcome run_process(const ProcessRequest& request)
{
    ProcessOutcome outcome;
    Pipe out_pipe, err_pipe;
    if (!make_pipe(out_pipe) || !make_pipe(err_pipe)) {
        outcome.spawn_error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return outcome;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string input = request.stdin_path.empty() ? "/dev/null" : request.stdin_path;
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe.write.get(), 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe.write.get(), 2);
    if (!request.working_dir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, request.working_dir.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t no_signals;
    sigemptyset(&no_signals);
    posix_spawnattr_setsigmask(&attributes, &no_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                              POSIX_SPAWN_SETSIGMASK);

    auto argv = c_strings(request.argv);
    auto envp = c_strings(request.environment);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawn_status =
        ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    out_pipe.write.reset();
    err_pipe.write.reset();
    if (spawn_status != 0) {
        outcome.spawn_error = "cannot start " + request.argv[0] + ": " + std::strerror(spawn_status);
        return outcome;
    }

    add_group(pid);
    Stream streams[2] = {{out_pipe.read.get(), &outcome.out}, {err_pipe.read.get(), &outcome.err}};
    watch(pid, streams, request, start + request.timeout, outcome);
    kill_group(pid);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    outcome.wall_s = std::chrono::duration<double>(Clock::now() - start).count();
    outcome.cpu_s = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    // What the program wrote before it ended is still in the pipes.
    for (auto& s : streams)
        if (s.open && !drain(s, request.output_limit))
            outcome.output_too_large = true;
    if (outcome.timed_out || outcome.output_too_large)
        return outcome;
    if (WIFEXITED(status))
        outcome.exit_status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        outcome.signal = WTERMSIG(status);
    return outcome;
}

} // namespace vxcheck
