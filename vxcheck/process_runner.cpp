#include "process_runner.hpp"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>
#include <cerrno>
#include <mutex>
#include <set>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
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
// Started and not yet reaped: no process vxcheck adopted.
std::set<pid_t> own_children;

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

// The program's path: argv[0] itself when it names a folder, else the
// first executable file of that name in vxcheck's PATH.
std::optional<std::string> find_program(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
    for (;;) {
        const auto colon = folders.find(':');
        const auto folder = folders.substr(0, colon);
        const std::string candidate = std::string(folder.empty() ? "." : folder) + "/" + name;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos)
            break;
        folders.remove_prefix(colon + 1);
    }
    errno = ENOENT;
    return std::nullopt;
}

// What the child does between fork and exec, all made ready beforehand.
struct ChildPlan {
    const char* path;
    char* const* argv;
    char* const* envp;
    int input;
    int output;
    int errors;
    const char* working_folder; // none: vxcheck's
    const Sandbox* sandbox;     // none: no walls
    const char* failed_step = nullptr;
    int error = 0;
};

// A confined program that runs where it is runs from the very file its
// walls let it run, even where its name has been given to another since;
// a script, whose interpreter opens it by name, is run by its name.
int exec_program(const ChildPlan& plan)
{
    const int fd = plan.sandbox != nullptr ? plan.sandbox->program_fd() : -1;
    if (fd >= 0) {
        ::syscall(SYS_execveat, fd, "", plan.argv, plan.envp, AT_EMPTY_PATH);
        if (errno != ENOENT)
            return -1;
    }
    return ::execve(plan.path, plan.argv, plan.envp);
}

// Shares the parent's memory until exec, as vfork does, so that it must
// only make system calls; a failure is left in the plan.
int child_main(void* argument)
{
    auto& plan = *static_cast<ChildPlan*>(argument);
    const auto fail = [&plan](const char* step) {
        plan.failed_step = step;
        plan.error = errno;
        ::_exit(127);
    };
    // A session of its own: no controlling terminal to write to or stop on.
    if (::setsid() < 0)
        fail("new session");
    if (::dup2(plan.input, 0) < 0 || ::dup2(plan.output, 1) < 0 || ::dup2(plan.errors, 2) < 0)
        fail("standard streams");
    if (plan.working_folder != nullptr && ::chdir(plan.working_folder) != 0)
        fail("working folder");
    if (plan.sandbox != nullptr)
        if (const char* step = plan.sandbox->apply())
            fail(step);
    // vxcheck's handlers mean nothing to the program, nor do the signals
    // vxcheck ignores or waits for itself.
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action {};
        if (::sigaction(signal, nullptr, &action) != 0)
            continue;
        const bool handled = action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
        if (handled || signal == SIGPIPE || signal == SIGINT || signal == SIGTERM) {
            action = {};
            action.sa_handler = SIG_DFL;
            ::sigaction(signal, &action, nullptr);
        }
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // A file just written may still be open in a child another thread
    // started meanwhile, until that child's own exec closes it.
    for (int tries = 0; exec_program(plan) != 0 && errno == ETXTBSY && tries < 1000; ++tries) {
        const timespec pause{0, 1000000};
        ::nanosleep(&pause, nullptr);
    }
    fail("exec");
    return 127;
}

// Starts the child with every signal blocked until it has its own
// dispositions; returns its pid, or -1.  A child of vxcheck's first thread
// is in the list that adopted processes are looked for in, so its pid is
// known as vxcheck's own before any other thread can look.  Another
// thread's child is in no such list and is recorded once started: its
// set-up and exec, which this thread waits for, hold up no other thread.
pid_t start_child(ChildPlan& plan)
{
    std::vector<char> stack(256 * 1024);
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const bool first_thread = ::gettid() == ::getpid();
    std::unique_lock lock(groups_lock, std::defer_lock);
    if (first_thread)
        lock.lock();
    const pid_t pid =
        ::clone(child_main, stack.data() + stack.size(), CLONE_VM | CLONE_VFORK | SIGCHLD, &plan);
    const int error = errno;
    if (!first_thread)
        lock.lock();
    if (pid > 0) {
        running_groups.insert(pid);
        own_children.insert(pid);
        if (groups_stopped)
            ::kill(-pid, SIGKILL);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return pid;
}

int reap(pid_t pid, rusage* usage)
{
    int status = 0;
    rusage ignored{};
    while (::wait4(pid, &status, 0, usage != nullptr ? usage : &ignored) < 0 && errno == EINTR) {
    }
    const std::lock_guard lock(groups_lock);
    running_groups.erase(pid);
    own_children.erase(pid);
    return status;
}

std::atomic<bool> subreaper{false};
std::mutex adoption_lock;

// The processes vxcheck adopted: its children that no call started.  The
// kernel gives an orphan to the first living thread of its subreaper,
// which is vxcheck's first thread, so only that thread's list is read
// (every thread's, once for each case, would cost more than the case).
std::vector<pid_t> adopted_processes()
{
    std::vector<pid_t> adopted;
    std::ifstream children("/proc/self/task/" + std::to_string(::getpid()) + "/children");
    const std::lock_guard lock(groups_lock);
    pid_t pid = 0;
    while (children >> pid)
        if (own_children.count(pid) == 0)
            adopted.push_back(pid);
    return adopted;
}

// Ends the processes a program left, once it has been reaped: they were
// adopted, and their own children come to vxcheck as each ends.
void end_descendants(const Sandbox* sandbox)
{
    if (!subreaper.load())
        return;
    const std::lock_guard lock(adoption_lock);
    for (;;) {
        std::vector<pid_t> ours;
        for (const pid_t pid : adopted_processes())
            if (sandbox == nullptr || sandbox->owns(pid))
                ours.push_back(pid);
        if (ours.empty())
            return;
        for (const pid_t pid : ours)
            ::kill(pid, SIGKILL);
        for (const pid_t pid : ours)
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
    }
}

} // namespace

std::vector<char*> c_strings(const std::vector<std::string>& words)
{
    std::vector<char*> result;
    for (const auto& w : words)
        result.push_back(const_cast<char*>(w.c_str()));
    result.push_back(nullptr);
    return result;
}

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
    for (const pid_t pid : adopted_processes())
        ::kill(pid, SIGKILL);
    const std::lock_guard lock(groups_lock);
    groups_stopped = true;
    for (pid_t group : running_groups)
        ::kill(-group, SIGKILL);
}

void become_subreaper()
{
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0)
        subreaper.store(true);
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
    std::unique_ptr<Sandbox> sandbox;
    if (request.confinement.kind != Confinement::Kind::none && sandbox_active()) {
        try {
            sandbox = std::make_unique<Sandbox>(request.confinement);
        }
        catch (const std::exception& e) {
            outcome.spawn_error = "cannot start " + request.argv[0] + ": " + e.what();
            return outcome;
        }
    }
    Pipe out_pipe, err_pipe;
    if (!make_pipe(out_pipe) || !make_pipe(err_pipe)) {
        outcome.spawn_error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return outcome;
    }
    const std::string input = request.stdin_path.empty() ? "/dev/null" : request.stdin_path;
    const Fd input_fd(::open(input.c_str(), O_RDONLY | O_CLOEXEC));
    if (input_fd.get() < 0) {
        outcome.spawn_error = "cannot start " + request.argv[0] + ": " + std::strerror(errno);
        return outcome;
    }
    auto environment = request.environment;
    if (sandbox)
        environment.push_back("TMPDIR=" + sandbox->scratch());
    auto words = request.argv;
    if (sandbox && !sandbox->program().empty())
        std::replace(words.begin(), words.end(), request.confinement.file.string(),
                     sandbox->program());
    const auto path = find_program(words[0]);
    if (!path) {
        outcome.spawn_error = "cannot start " + request.argv[0] + ": " + std::strerror(errno);
        return outcome;
    }
    auto argv = c_strings(words);
    auto envp = c_strings(environment);
    ChildPlan plan{path->c_str(),
                   argv.data(),
                   envp.data(),
                   input_fd.get(),
                   out_pipe.write.get(),
                   err_pipe.write.get(),
                   sandbox && sandbox->scratch_is_working_folder() ? sandbox->scratch().c_str()
                   : request.working_dir.empty()                   ? nullptr
                                                                   : request.working_dir.c_str(),
                   sandbox.get()};
    const auto start = Clock::now();
    const pid_t pid = start_child(plan);
    out_pipe.write.reset();
    err_pipe.write.reset();
    if (pid < 0 || plan.failed_step != nullptr) {
        const int error = pid < 0 ? errno : plan.error;
        if (pid > 0)
            reap(pid, nullptr);
        const bool exec = plan.failed_step == nullptr || std::strcmp(plan.failed_step, "exec") == 0;
        outcome.spawn_error = "cannot start " + request.argv[0] + ": " +
                              (exec ? "" : std::string("sandbox: ") + plan.failed_step + ": ") +
                              std::strerror(error);
        return outcome;
    }
    if (sandbox)
        sandbox->started(pid);

    Stream streams[2] = {{out_pipe.read.get(), &outcome.out}, {err_pipe.read.get(), &outcome.err}};
    watch(pid, streams, request, start + request.timeout, outcome);
    kill_group(pid);
    rusage usage{};
    const int status = reap(pid, &usage);
    end_descendants(sandbox.get());
    outcome.wall_s = std::chrono::duration<double>(Clock::now() - start).count();
    outcome.cpu_s = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    // What the program wrote before it ended is still in the pipes.
    for (auto& s : streams)
        if (s.open && !drain(s, request.output_limit))
            outcome.output_too_large = true;
    if (sandbox && !outcome.timed_out && !outcome.output_too_large) {
        outcome.limit_reached = sandbox->limit_reached(outcome.cpu_s, usage.ru_maxrss,
                                                       WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        outcome.timed_out = outcome.limit_reached.starts_with("its CPU time");
    }
    if (outcome.timed_out || outcome.output_too_large)
        return outcome;
    if (WIFEXITED(status))
        outcome.exit_status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        outcome.signal = WTERMSIG(status);
    return outcome;
}

} // namespace vxcheck
