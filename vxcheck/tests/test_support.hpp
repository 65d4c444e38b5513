// Helpers of vxcheck's tests: temporary folders, fixture suites, and runs
// of the vxcheck program itself.
#ifndef VXCHECK_TEST_SUPPORT_HPP
#define VXCHECK_TEST_SUPPORT_HPP

#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>

#include "process_runner.hpp"
#include "results.hpp"

namespace vxcheck::test {

// A fresh folder of its own under TMPDIR, removed with everything in it.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Through the program's own reader and writer: a file that cannot be read
// reads as empty, and a file is written with the folders it needs.
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& text);

// A copy of the fixture suite `name` at dir/name, so that a run's cache
// goes into the copy.
std::filesystem::path copy_fixture(const std::string& name, const std::filesystem::path& dir);

// vxcheck started as a user starts it, with this process's environment
// unless one is given.
ProcessOutcome run_vxcheck(const std::vector<std::string>& args,
                           std::optional<std::vector<std::string>> environment = std::nullopt);

// A standard stream of a vxcheck started in the background: the caller's
// own when neither is given, else a file made anew (opened for reading on
// standard input) or a descriptor.  They are set up in the order in, out,
// err, so that an err of descriptor(1) follows standard output.
struct StreamTo {
    StreamTo() = default;
    StreamTo(std::filesystem::path path) : file(std::move(path)) {}
    static StreamTo descriptor(int fd);

    std::filesystem::path file;
    int fd = -1;
};

struct Streams {
    StreamTo in;
    StreamTo out;
    StreamTo err;
};

// vxcheck started as a user starts it, with this process's environment, and
// left running, so that the test may signal it or wait for it.  Throws
// when it cannot be started.
pid_t start_vxcheck(const std::vector<std::string>& args, const Streams& streams);

// The wait status of the started process once it ends, and what it used.
int wait_for(pid_t pid, rusage* usage = nullptr);

// Whether the process ends within the limit, which only a process that was
// not killed reaches; one that is already gone has ended.
bool ends(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(60));

std::map<std::string, CaseResult> cases_by_name(const RunResults& results);

// A target the suites run on: its vxlib build tree and an installed prefix.
struct TargetUnderTest {
    std::string arch;
    std::string build_tree;
    std::string prefix;
};

// Test names show the architecture alone.
void PrintTo(const TargetUnderTest& target, std::ostream* out);

// The host, riscv64 under qemu, and on amd64 also i386 natively, against
// plain builds of the library made by the tests' set-up.
std::vector<TargetUnderTest> targets_under_test();

// Why the target's suites cannot run here (no cross compiler, emulator or
// library), or none.
std::optional<std::string> unavailable(const TargetUnderTest& target);

} // namespace vxcheck::test

#endif
