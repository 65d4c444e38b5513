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

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& text);

// A copy of the fixture suite `name` at dir/name, so that a run's cache
// goes into the copy.
std::filesystem::path copy_fixture(const std::string& name, const std::filesystem::path& dir);

// vxcheck started as a user starts it, with this process's environment
// unless one is given.
ProcessOutcome run_vxcheck(const std::vector<std::string>& args,
                           std::optional<std::vector<std::string>> environment = std::nullopt);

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
