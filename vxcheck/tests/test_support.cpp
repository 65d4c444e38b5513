/*
 * Gives tests a folder of their own, copies of fixture suites and runs of the vxcheck program with
 * its output captured. A test typically makes a TempDir, copies a suite into it, starts vxcheck on
 * the copy and looks at the outcome. For tests that depend on a target, targets_under_test() lists
 * the candidates and unavailable() gives the reason to skip one.
 */
#include "test_support.hpp"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "target/targets.hpp"
#include "target/toolchain.hpp"

namespace fs = std::filesystem;

namespace vxcheck::test {

TempDir::TempDir()
{
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the X's in place, so `pattern` holds the
    // real name afterwards.
    std::string pattern = (fs::path(tmp && *tmp ? tmp : "/tmp") / "vxcheck-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // The overload with an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string read_file(const fs::path& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

fs::path copy_fixture(const std::string& name, const fs::path& dir)
{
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
    // A given environment replaces the whole of this process's one; nothing is merged.
    request.environment = environment ? *environment : full_environment();
    request.timeout = std::chrono::minutes(5);
    request.output_limit = 64u << 20;
    return run_process(request);
}

bool ends(pid_t pid, std::chrono::milliseconds limit)
{
    // A pidfd also works for a process that is not our child, which waitpid cannot wait for. It
    // becomes readable when the process ends.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
        return errno == ESRCH;
    pollfd end{pidfd, POLLIN, 0};
    // poll returns 1 for an end and 0 when the time is up.
    const bool ended = ::poll(&end, 1, static_cast<int>(limit.count())) == 1;
    ::close(pidfd);
    return ended;
}

std::map<std::string, CaseResult> cases_by_name(const RunResults& results)
{
    std::map<std::string, CaseResult> cases;
    // Of two cases with the same name the later one stays.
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
    // The host's own target passes without a compiler of the prefixed name.
    if (!find_in_path(t->gnu_type + "-gcc") && t->arch != host_arch())
        return "no " + t->gnu_type + "-gcc";
    if (!runs_natively(*t, host_arch()) && !find_in_path(t->qemu))
        return "no " + t->qemu;
    if (!fs::exists(fs::path(target.build_tree) / "runtime" / "libvxlib.a"))
        return "no vxlib built in " + target.build_tree;
    return std::nullopt;
}

} // namespace vxcheck::test
