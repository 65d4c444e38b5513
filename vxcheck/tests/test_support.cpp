/*
 * Gives vxcheck's tests their scratch folders and fixture copies, and two ways to run the program.
 * run_vxcheck waits and hands back the collected outcome, while start_vxcheck returns a bare pid
 * that the test must later reap with wait_for. ends only watches such a process, so wait_for still
 * has to follow it. targets_under_test lists what the suites run on, and unavailable then tells
 * for one entry what this machine lacks.
 */
#include "test_support.hpp"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "file_text.hpp"
#include "fresh_folder.hpp"
#include "target/targets.hpp"
#include "target/toolchain.hpp"

namespace fs = std::filesystem;

namespace vxcheck::test {

TempDir::TempDir()
{
    path_ = make_fresh_folder(temporary_root(), "vxcheck-test-");
}

TempDir::~TempDir()
{
    // A failed removal is reported through the error code rather than thrown, since an exception
    // leaving a destructor would end the whole test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string read_file(const fs::path& path)
{
    return vxcheck::read_file_or_none(path).value_or("");
}

void write_file(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    vxcheck::write_file(path, text);
}

fs::path copy_fixture(const std::string& name, const fs::path& dir)
{
    // filename() drops leading folders from the name: "a/b" is copied to dir/b, not dir/a/b.
    const auto copy = dir / fs::path(name).filename();
    fs::copy(fs::path(VXCHECK_FIXTURES) / name, copy, fs::copy_options::recursive);
    return copy;
}

ProcessOutcome run_vxcheck(const std::vector<std::string>& args,
                           std::optional<std::vector<std::string>> environment)
{
    ProcessRequest request;
    request.argv = {VXCHECK_PATH};
    request.argv.insert(request.argv.end(), args.begin(), args.end());
    request.environment = environment ? *environment : full_environment();
    request.timeout = std::chrono::minutes(5);
    request.output_limit = 64u << 20;
    return run_process(request);
}

StreamTo StreamTo::descriptor(int fd)
{
    StreamTo stream;
    stream.fd = fd;
    return stream;
}

namespace {

void add_stream(posix_spawn_file_actions_t& actions, int to, const StreamTo& stream)
{
    // A descriptor wins over a file when both are set. With neither, no action is added and the
    // child inherits the caller's stream.
    if (stream.fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stream.fd, to);
    else if (!stream.file.empty())
        posix_spawn_file_actions_addopen(&actions, to, stream.file.c_str(),
                                         to == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC, 0600);
}

} // namespace

pid_t start_vxcheck(const std::vector<std::string>& args, const Streams& streams)
{
    std::vector<std::string> words = {VXCHECK_PATH};
    words.insert(words.end(), args.begin(), args.end());
    // These pointers lead into the strings of words, which must stay alive and unchanged until
    // posix_spawn has returned.
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    add_stream(actions, 0, streams.in);
    add_stream(actions, 1, streams.out);
    add_stream(actions, 2, streams.err);
    pid_t pid = -1;
    // posix_spawn returns the error number itself, so errno is not consulted. The actions are
    // destroyed before the check, which frees them on the throwing path too.
    const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error(std::string("cannot start vxcheck: ") + std::strerror(error));
    return pid;
}

int wait_for(pid_t pid, rusage* usage)
{
    int status = 0;
    // A signal handled by the test can interrupt the wait before the child ends; only then is the
    // call repeated.
    while (::wait4(pid, &status, 0, usage) < 0 && errno == EINTR) {
    }
    return status;
}

bool ends(pid_t pid, std::chrono::milliseconds limit)
{
    // ESRCH means that no process has this pid any more, which counts as ended. Other failures to
    // open a pidfd give false.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
        return errno == ESRCH;
    // A pidfd turns readable when its process terminates, and polling it leaves the wait status in
    // place for wait_for.
    pollfd end{pidfd, POLLIN, 0};
    const bool ended = ::poll(&end, 1, static_cast<int>(limit.count())) == 1;
    ::close(pidfd);
    return ended;
}

std::map<std::string, CaseResult> cases_by_name(const RunResults& results)
{
    // Of several cases with the same name, the last one in the results is kept.
    std::map<std::string, CaseResult> cases;
    for (const auto& c : results.cases)
        cases[c.name] = c;
    return cases;
}

void PrintTo(const TargetUnderTest& target, std::ostream* out)
{
    *out << target.arch;
}

std::vector<TargetUnderTest> targets_under_test()
{
    std::vector<TargetUnderTest> targets = {
        {std::string(host_arch()), VXCHECK_HOST_VXLIB, VXCHECK_HOST_PREFIX},
        {"riscv64", VXCHECK_RISCV64_VXLIB, VXCHECK_RISCV64_PREFIX}};
    if (host_arch() == "amd64")
        targets.push_back({"i386", VXCHECK_I386_VXLIB, VXCHECK_I386_PREFIX});
    return targets;
}

std::optional<std::string> unavailable(const TargetUnderTest& target)
{
    const auto t = find_target(target.arch);
    if (!t)
        return target.arch + " is not in the list of targets";
    // The host's own architecture passes without a compiler of the prefixed name; another target
    // needs one, such as "<gnu_type>-gcc", in the path.
    if (!find_in_path(t->gnu_type + "-gcc") && t->arch != host_arch())
        return "no " + t->gnu_type + "-gcc";
    // The emulator is looked for only when the host cannot run the target's programs itself.
    if (!runs_natively(*t, host_arch()) && !find_in_path(t->qemu))
        return "no " + t->qemu;
    if (!fs::exists(fs::path(target.build_tree) / "runtime" / "libvxlib.a"))
        return "no vxlib built in " + target.build_tree;
    return std::nullopt;
}

} // namespace vxcheck::test
