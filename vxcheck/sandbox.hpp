// The walls around the programs vxcheck runs for a suite: the cases' own
// programs and the user's compile command, both untrusted.  Each runs in a
// Landlock domain of its own (which files it may read, write or run; no TCP;
// no signal or ptrace beyond its domain), under a seccomp filter (no socket
// at all), with bounds on its processes, memory and CPU time, and in a
// scratch folder of its own, empty when it starts and emptied when it ends.
// Nothing here needs a privilege.
#ifndef VXCHECK_SANDBOX_HPP
#define VXCHECK_SANDBOX_HPP

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "discovery.hpp"

namespace vxcheck {

enum class SandboxMode { automatic, on, off };

// `text` is auto, on or off; none for anything else.
std::optional<SandboxMode> parse_sandbox_mode(const std::string& text);

struct SandboxSettings {
    SandboxMode mode = SandboxMode::automatic;
    std::uint64_t memory_bytes = std::uint64_t{1} << 30;
    unsigned processes = 64;
    // Out of every confined program's reach: the suite and the build cache.
    std::vector<std::filesystem::path> hidden;
    // Every case of the suite, so that a compile command sees no other
    // case's files in its source's folder.
    std::vector<Case> cases;
};

// Sets the walls of the run.  Returns the line that names the protections
// this kernel refuses (empty when it offers all, or with mode off); with
// mode on, throws SetupError naming them instead.  Call before any program
// is confined; not safe to call while programs run.
std::string configure_sandbox(const SandboxSettings& settings);

// Whether configure_sandbox set walls (not mode off).
bool sandbox_active();

// What a request asks to be confined as.
struct Confinement {
    enum class Kind { none, program, compiler };
    Kind kind = Kind::none;
    // program: the file it runs; compiler: its source.
    std::filesystem::path file;
    // compiler: the folder it writes its output in.
    std::filesystem::path output;
    // program: the emulator's words, empty when it runs natively.  The
    // folders they name are readable, and memory is bounded by the
    // emulator's data rather than its address space, which it reserves.
    std::vector<std::string> emulator;
    std::chrono::milliseconds cpu_limit{10000};
};

// One confined program's walls, made ready in the parent and applied by
// the child between fork and exec.
class Sandbox {
public:
    // Throws std::runtime_error when a wall cannot be made (its scratch
    // folder, a rule on a file that went away).
    Sandbox(const Confinement& request);
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;
    // Empties the scratch folder.
    ~Sandbox();

    // The child's part: returns the step that failed, with errno set, or
    // nullptr.  System calls alone: no allocation, no lock.
    const char* apply() const noexcept;
    // The scratch folder, the program's TMPDIR (and working folder for a
    // case's program).
    const std::string& scratch() const { return slot_.folder; }
    bool scratch_is_working_folder() const { return kind_ == Confinement::Kind::program; }
    // A program's copy in its scratch folder, run instead of the file, or
    // empty when the file runs where it is.
    const std::string& program() const { return program_; }
    // The file a program that runs where it is was when its walls were
    // made, the one they let it run (open for its path alone); or -1.
    int program_fd() const { return program_fd_; }
    // Learns what marks the processes of the confinement, once its first
    // one has been started.
    void started(pid_t first);
    // Whether an adopted process belongs to this confinement.
    bool owns(pid_t pid) const;
    // A message naming the bound the program reached, or empty.
    std::string limit_reached(double cpu_s, long max_rss_kib, int signal) const;

private:
    void make_ruleset(const Confinement& request);
    void add_rule(const std::filesystem::path& path, std::uint64_t access, bool required);
    int open_with_rule(const std::filesystem::path& path, std::uint64_t access);
    void close_descriptors() noexcept;
    void add_shared_files(const std::filesystem::path& source);

    Confinement::Kind kind_;
    std::chrono::milliseconds cpu_limit_;
    bool emulated_ = false;
    // The run's slot it holds: its scratch folder and, under root, its user.
    struct Slot {
        Slot();
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        ~Slot();
        int number;
        std::string folder;
    };
    Slot slot_;
    std::string program_;
    int ruleset_ = -1;
    int program_fd_ = -1;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    char uid_map_[32] = {};
    char gid_map_[32] = {};
    ino_t user_namespace_ = 0;
};

} // namespace vxcheck

#endif
