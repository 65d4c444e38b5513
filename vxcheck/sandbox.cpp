#include "sandbox.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>

#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include "fresh_folder.hpp"
#include "setup_error.hpp"

namespace fs = std::filesystem;

namespace vxcheck {

namespace {

// Landlock's interface as of its ABI 6, which older C headers lack.
struct RulesetAttributes {
    std::uint64_t handled_access_fs;
    std::uint64_t handled_access_net;
    std::uint64_t scoped;
};
struct PathBeneath {
    std::uint64_t allowed_access;
    std::int32_t parent_fd;
} __attribute__((packed));
constexpr unsigned create_ruleset_version = 1u << 0;
constexpr int rule_path_beneath = 1;
constexpr std::uint64_t fs_execute = 1ull << 0;
constexpr std::uint64_t fs_write_file = 1ull << 1;
constexpr std::uint64_t fs_read_file = 1ull << 2;
constexpr std::uint64_t fs_read_dir = 1ull << 3;
constexpr std::uint64_t fs_truncate = 1ull << 14;
constexpr std::uint64_t net_bind_tcp = 1ull << 0;
constexpr std::uint64_t net_connect_tcp = 1ull << 1;
constexpr std::uint64_t scope_abstract_unix_socket = 1ull << 0;
constexpr std::uint64_t scope_signal = 1ull << 1;

// Every file-system right of a Landlock ABI: the first knew 13, the second
// added linking across folders, the third truncation, the fifth device ioctls.
std::uint64_t every_fs_right(int abi)
{
    const int bits = abi >= 5 ? 16 : abi >= 3 ? 15 : abi >= 2 ? 14 : 13;
    return (std::uint64_t{1} << bits) - 1;
}

constexpr std::uint64_t read_and_run = fs_execute | fs_read_file | fs_read_dir;
constexpr std::uint64_t file_rights =
    fs_execute | fs_read_file | fs_write_file | fs_truncate | (1ull << 15);

// A root run gives each running program a user of its own from this range,
// which no account uses, so that the bound on processes counts its own.
// Each run takes its own block of the range, found from its pid (below the
// kernel's largest, 2^22), so that runs at the same time never share a user.
constexpr uid_t first_sandbox_uid = 0x7ffe0000;
constexpr uid_t uids_per_run = 512;
static_assert(first_sandbox_uid + (uid_t{1} << 22) * uids_per_run - 1 < static_cast<uid_t>(-1));

uid_t sandbox_uid(int slot)
{
    const auto block = static_cast<uid_t>(::getpid()) % (uid_t{1} << 22);
    // Beyond uids_per_run cases at once, two running cases share a user.
    return first_sandbox_uid + block * uids_per_run + static_cast<uid_t>(slot) % uids_per_run;
}

struct Capabilities {
    int landlock_abi = 0;
    std::string landlock_problem;
    bool seccomp = false;
    std::string seccomp_problem;
    bool root = false;
    bool user_namespace = false;
    std::string user_namespace_problem;
};

struct RunWalls {
    bool active = false;
    Capabilities can;
    std::uint64_t memory_bytes = 0;
    unsigned processes = 0;
    std::string scratch_root;
    std::vector<fs::path> hidden;
    std::set<fs::path> case_files;
    std::set<fs::path> case_folders;
    // Opened once for the run; each confinement's ruleset names them again.
    std::vector<std::pair<int, std::uint64_t>> program_rules;
    std::vector<std::pair<int, std::uint64_t>> compiler_rules;
    std::vector<sock_filter> filter;
};

RunWalls walls;

// Each running confinement holds a slot of the run: a scratch folder,
// emptied for the next holder rather than made and removed each time
// (which costs more than all the walls together), and under root a user.
std::mutex slots_lock;
std::set<int> slots_taken;

int take_slot()
{
    const std::lock_guard lock(slots_lock);
    int slot = 0;
    while (slots_taken.count(slot) != 0)
        ++slot;
    slots_taken.insert(slot);
    return slot;
}

void give_slot(int slot)
{
    const std::lock_guard lock(slots_lock);
    slots_taken.erase(slot);
}

long landlock_create_ruleset(const RulesetAttributes* attributes, std::size_t size, unsigned flags)
{
    return ::syscall(SYS_landlock_create_ruleset, attributes, size, flags);
}

// The system calls the filter refuses for one architecture.
struct ArchitectureCalls {
    std::uint32_t audit_arch;
    bool refuse_x32; // numbers of the x32 ABI, which share the x86-64 tag
    std::vector<std::uint32_t> refused;
};

// socket (and i386's socketcall, which multiplexes it), io_uring_setup,
// whose rings open sockets without a system call, and open_by_handle_at,
// which opens a file by handle rather than through a path Landlock sees.
std::vector<ArchitectureCalls> refused_calls()
{
#if defined(__x86_64__)
    return {{AUDIT_ARCH_X86_64, true, {41, 425, 304}},
            {AUDIT_ARCH_I386, false, {102, 359, 425, 342}}};
#elif defined(__aarch64__)
    return {{AUDIT_ARCH_AARCH64, false, {198, 425, 265}}, {AUDIT_ARCH_ARM, false, {281, 425, 371}}};
#else
    return {};
#endif
}

// Each architecture's block: load the architecture, skip the block unless
// it matches, load the number, refuse the listed ones, allow the rest.
std::vector<sock_filter> socket_filter()
{
    std::vector<sock_filter> program;
    const auto deny = static_cast<std::uint32_t>(SECCOMP_RET_ERRNO | (EACCES & SECCOMP_RET_DATA));
    for (const auto& arch : refused_calls()) {
        const std::size_t checks = arch.refused.size() + (arch.refuse_x32 ? 1 : 0);
        const std::size_t rest = 1 + checks + 2; // load number, checks, allow, deny
        program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch.audit_arch, 0,
                                   static_cast<std::uint8_t>(rest)));
        program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
        std::size_t left = checks;
        if (arch.refuse_x32)
            program.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u,
                                       static_cast<std::uint8_t>(left--), 0));
        for (const auto nr : arch.refused)
            program.push_back(
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nr, static_cast<std::uint8_t>(left--), 0));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, deny));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    return program;
}

bool write_text(const char* path, const char* text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto length = std::strlen(text);
    const bool ok = ::write(fd, text, length) == static_cast<ssize_t>(length);
    ::close(fd);
    return ok;
}

// A user namespace of its own is what lets an ordinary user's bound on
// processes count the case's alone; a chroot or a container may refuse it.
std::string try_user_namespace()
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return std::strerror(errno);
    if (pid == 0) {
        char uid_map[32], gid_map[32];
        std::snprintf(uid_map, sizeof uid_map, "%u %u 1", ::geteuid(), ::geteuid());
        std::snprintf(gid_map, sizeof gid_map, "%u %u 1", ::getegid(), ::getegid());
        if (::unshare(CLONE_NEWUSER) != 0)
            ::_exit(errno);
        if (!write_text("/proc/self/setgroups", "deny") ||
            !write_text("/proc/self/uid_map", uid_map) ||
            !write_text("/proc/self/gid_map", gid_map))
            ::_exit(errno);
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return "";
    return WIFEXITED(status) ? std::strerror(WEXITSTATUS(status)) : "the probe was killed";
}

Capabilities probe()
{
    Capabilities can;
    const long abi = landlock_create_ruleset(nullptr, 0, create_ruleset_version);
    if (abi > 0)
        can.landlock_abi = static_cast<int>(abi);
    else
        can.landlock_problem =
            errno == EOPNOTSUPP ? "Landlock is off in this kernel" : std::strerror(errno);
    if (refused_calls().empty())
        can.seccomp_problem = "no filter for this architecture";
    else if (::prctl(PR_GET_SECCOMP, 0, 0, 0, 0) < 0)
        can.seccomp_problem = std::strerror(errno);
    else
        can.seccomp = true;
    can.root = ::geteuid() == 0;
    if (!can.root) {
        can.user_namespace_problem = try_user_namespace();
        can.user_namespace = can.user_namespace_problem.empty();
    }
    return can;
}

// The protections this kernel refuses, in words.
std::vector<std::string> missing(const Capabilities& can)
{
    std::vector<std::string> names;
    if (can.landlock_abi < 1)
        names.push_back("file walls (Landlock: " + can.landlock_problem + ")");
    else if (can.landlock_abi < 4)
        names.push_back(fmt::format("TCP walls (Landlock ABI {} < 4)", can.landlock_abi));
    if (can.landlock_abi >= 1 && can.landlock_abi < 6)
        names.push_back(fmt::format("signal walls (Landlock ABI {} < 6)", can.landlock_abi));
    if (!can.seccomp)
        names.push_back("socket filter (seccomp: " + can.seccomp_problem + ")");
    if (!can.root && !can.user_namespace)
        names.push_back("bound on processes (user namespace: " + can.user_namespace_problem + ")");
    return names;
}

int open_path(const fs::path& path)
{
    return ::open(path.c_str(), O_PATH | O_CLOEXEC);
}

// The rights that apply to the kind of file the descriptor is.
std::uint64_t rights_for(int fd, std::uint64_t wanted)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return 0;
    return S_ISDIR(info.st_mode) ? wanted : wanted & file_rights;
}

void add_run_rule(std::vector<std::pair<int, std::uint64_t>>& rules, const fs::path& path,
                  std::uint64_t wanted)
{
    const int fd = open_path(path);
    if (fd < 0)
        return; // a system without that folder
    rules.emplace_back(fd, rights_for(fd, wanted));
}

// On a merged /usr, /bin, /lib and the others are links into /usr, which
// its own rule covers: a rule less for every program started.
bool link_into_usr(const char* folder)
{
    std::error_code error;
    return fs::is_symlink(folder, error) &&
           fs::canonical(folder, error).string().starts_with("/usr/");
}

// The rights beneath the file or folder that the descriptor is; a system
// call alone, which a child about to exec may make.
bool add_landlock_rule(int ruleset, int fd, std::uint64_t rights) noexcept
{
    const PathBeneath rule{rights, fd};
    return ::syscall(SYS_landlock_add_rule, ruleset, rule_path_beneath, &rule, 0) == 0;
}

// What any program needs to start and run: the system's programs and
// libraries, the loader's cache, the number of processors, and the devices
// that stand for nothing.
void add_system_rules(std::vector<std::pair<int, std::uint64_t>>& rules, std::uint64_t fs_rights)
{
    add_run_rule(rules, "/usr", read_and_run);
    for (const char* folder : {"/lib", "/lib64", "/lib32", "/libx32", "/bin", "/sbin"})
        if (!link_into_usr(folder))
            add_run_rule(rules, folder, read_and_run);
    for (const char* file :
         {"/etc/ld.so.cache", "/sys/devices/system/cpu", "/dev/urandom", "/dev/random"})
        add_run_rule(rules, file, fs_read_file | fs_read_dir);
    for (const char* device : {"/dev/null", "/dev/zero", "/dev/full"})
        add_run_rule(rules, device, (fs_read_file | fs_write_file | fs_truncate) & fs_rights);
}

// Everything a compile command may read: the whole tree but the hidden
// folders, named as the siblings of each folder on the way down to them.
void add_all_but_hidden(std::vector<std::pair<int, std::uint64_t>>& rules,
                        const std::vector<fs::path>& hidden)
{
    std::set<fs::path> on_the_way;
    for (const auto& h : hidden)
        for (fs::path p = h;; p = p.parent_path()) {
            on_the_way.insert(p);
            if (p == p.parent_path())
                break;
        }
    for (const auto& folder : on_the_way) {
        if (std::find(hidden.begin(), hidden.end(), folder) != hidden.end())
            continue;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            if (on_the_way.count(entry.path()) != 0 || entry.is_symlink(error))
                continue;
            const int fd = ::open(entry.path().c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0)
                rules.emplace_back(fd, rights_for(fd, read_and_run));
        }
    }
}

fs::path canonical_or_absolute(const fs::path& path)
{
    std::error_code error;
    const auto absolute = fs::absolute(path, error).lexically_normal();
    auto result = fs::weakly_canonical(absolute, error);
    return error ? absolute : result;
}

std::string make_scratch_root()
{
    return canonical_or_absolute(
               make_fresh_folder(temporary_root(), "vxcheck-", "a scratch folder"))
        .string();
}

// Removes a tree that its program may have made hard to remove (folders
// without rights): the rights are given back on the way down.
void remove_tree(const fs::path& path)
{
    std::error_code error;
    if (fs::remove_all(path, error) != static_cast<std::uintmax_t>(-1) && !error)
        return;
    ::chmod(path.c_str(), 0700);
    for (const auto& entry : fs::directory_iterator(path, error))
        if (entry.is_directory(error) && !entry.is_symlink(error))
            remove_tree(entry.path());
    fs::remove_all(path, error);
}

// A copy made through close-on-exec descriptors alone: a program started
// by another thread meanwhile must not hold it open for writing, or its
// exec would fail as busy.
bool copy_program(const fs::path& from, const std::string& to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
    bool ok = out >= 0;
    bool kernel_copies = true; // not across some file systems
    for (ssize_t n = 1; ok && n > 0;) {
        if (kernel_copies) {
            n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
            if (n < 0 &&
                (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                kernel_copies = false;
                n = 1;
                continue;
            }
        }
        else {
            char buffer[65536];
            n = ::read(in, buffer, sizeof buffer);
            if (n > 0 && ::write(out, buffer, static_cast<std::size_t>(n)) != n)
                n = -1;
        }
        ok = n >= 0;
    }
    const int error = errno;
    ::close(in);
    if (out >= 0 && ::close(out) != 0)
        ok = false;
    errno = error;
    return ok;
}

// Whether a case's program may run from where it is, through the file it
// was when its walls were made.  As the run's own user it may whenever
// vxcheck may; a user of the case's own (under root) needs a file that
// anyone may run.  An emulator reads the program by its name, which a
// build of the same case in another run may give to a new file meanwhile,
// so an emulated program runs from a copy.
bool runnable_in_place(const fs::path& program, bool emulated)
{
    struct stat info {};
    return !emulated && (!walls.can.root ||
                         (::stat(program.c_str(), &info) == 0 && (info.st_mode & S_IXOTH) != 0));
}

struct ScratchRootRemover {
    ~ScratchRootRemover()
    {
        if (!walls.scratch_root.empty())
            remove_tree(walls.scratch_root);
    }
} scratch_root_remover;

} // namespace

std::optional<SandboxMode> parse_sandbox_mode(const std::string& text)
{
    if (text == "auto")
        return SandboxMode::automatic;
    if (text == "on")
        return SandboxMode::on;
    if (text == "off")
        return SandboxMode::off;
    return std::nullopt;
}

bool sandbox_active()
{
    return walls.active;
}

std::string configure_sandbox(const SandboxSettings& settings)
{
    walls.active = settings.mode != SandboxMode::off;
    if (!walls.active)
        return "";
    walls.can = probe();
    const auto names = missing(walls.can);
    std::string line;
    for (const auto& n : names)
        line += (line.empty() ? "" : ", ") + n;
    if (!line.empty() && settings.mode == SandboxMode::on)
        throw SetupError("--sandbox=on: this system refuses the " + line);
    walls.memory_bytes = settings.memory_bytes;
    walls.processes = settings.processes;
    if (walls.scratch_root.empty())
        walls.scratch_root = make_scratch_root();
    walls.hidden.clear();
    for (const auto& h : settings.hidden)
        walls.hidden.push_back(canonical_or_absolute(h));
    walls.hidden.push_back(walls.scratch_root);
    walls.case_files.clear();
    walls.case_folders.clear();
    for (const auto& c : settings.cases) {
        std::vector<std::optional<fs::path>> files{c.program, c.input, c.expected, c.status,
                                                   c.build_error};
        for (const auto& [arch, program] : c.target_programs)
            files.emplace_back(program.path);
        for (const auto& file : files)
            if (file && !file->empty()) { // a case with programs for some targets only has none
                const auto path = canonical_or_absolute(*file);
                walls.case_files.insert(path);
                for (auto p = path.parent_path(); p != p.parent_path(); p = p.parent_path())
                    walls.case_folders.insert(p);
            }
    }
    const auto fs_rights = every_fs_right(walls.can.landlock_abi);
    for (auto* rules : {&walls.program_rules, &walls.compiler_rules}) {
        for (const auto& [fd, access] : *rules)
            ::close(fd);
        rules->clear();
    }
    if (walls.can.landlock_abi >= 1) {
        add_system_rules(walls.program_rules, fs_rights);
        add_system_rules(walls.compiler_rules, fs_rights);
        auto compiler_hidden = walls.hidden;
        compiler_hidden.push_back("/proc"); // other processes' command lines
        add_all_but_hidden(walls.compiler_rules, compiler_hidden);
    }
    walls.filter = walls.can.seccomp ? socket_filter() : std::vector<sock_filter>{};
    return line.empty() ? "" : "sandbox: without " + line;
}

Sandbox::Slot::Slot()
    : number(take_slot()), folder(walls.scratch_root + "/" + std::to_string(number))
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        const int error = errno;
        give_slot(number);
        throw std::runtime_error(fmt::format("cannot make a scratch folder in {}: {}",
                                             walls.scratch_root, std::strerror(error)));
    }
}

// What the holder left is removed; a folder that cannot be emptied goes
// whole, to be made anew by the next holder.
Sandbox::Slot::~Slot()
{
    ::chmod(folder.c_str(), 0700);
    std::error_code listing, checking;
    for (const auto& entry : fs::directory_iterator(folder, listing))
        remove_tree(entry.path());
    const bool emptied = !listing && fs::is_empty(folder, checking) && !checking;
    if (!emptied)
        remove_tree(folder);
    give_slot(number);
}

Sandbox::Sandbox(const Confinement& request)
    : kind_(request.kind), cpu_limit_(request.cpu_limit), emulated_(!request.emulator.empty())
{
    if (kind_ == Confinement::Kind::program && !runnable_in_place(request.file, emulated_)) {
        // A copy that the case's own user may run.
        program_ = slot_.folder + "/" + request.file.filename().string();
        if (!copy_program(request.file, program_))
            throw std::runtime_error(fmt::format("cannot copy {} into its scratch folder: {}",
                                                 request.file.string(), std::strerror(errno)));
    }
    if (walls.can.root) {
        uid_ = sandbox_uid(slot_.number);
        gid_ = uid_;
        ::chown(slot_.folder.c_str(), uid_, gid_);
        if (!program_.empty())
            ::chown(program_.c_str(), uid_, gid_);
        if (kind_ == Confinement::Kind::compiler)
            ::chown(request.output.c_str(), uid_, gid_);
    }
    else {
        uid_ = ::geteuid();
        gid_ = ::getegid();
        std::snprintf(uid_map_, sizeof uid_map_, "%u %u 1", uid_, uid_);
        std::snprintf(gid_map_, sizeof gid_map_, "%u %u 1", gid_, gid_);
    }
    if (walls.can.landlock_abi < 1)
        return;
    try {
        make_ruleset(request);
    }
    catch (...) {
        close_descriptors(); // the destructor of a half-made one does not run
        throw;
    }
}

void Sandbox::make_ruleset(const Confinement& request)
{
    const int abi = walls.can.landlock_abi;
    const RulesetAttributes attributes{every_fs_right(abi),
                                       abi >= 4 ? net_bind_tcp | net_connect_tcp : 0,
                                       abi >= 6 ? scope_abstract_unix_socket | scope_signal : 0};
    ruleset_ = static_cast<int>(landlock_create_ruleset(&attributes, sizeof attributes, 0));
    if (ruleset_ < 0)
        throw std::runtime_error(std::string("cannot make a Landlock ruleset: ") +
                                 std::strerror(errno));
    ::fcntl(ruleset_, F_SETFD, FD_CLOEXEC);
    for (const auto& [fd, rights] :
         kind_ == Confinement::Kind::program ? walls.program_rules : walls.compiler_rules)
        add_landlock_rule(ruleset_, fd, rights);
    add_rule(slot_.folder, every_fs_right(abi), true);
    if (kind_ == Confinement::Kind::program) {
        // Its file alone, to read and run but never to change, wherever it
        // is (the suite, the build cache).
        if (program_.empty())
            program_fd_ = open_with_rule(request.file, read_and_run);
        for (const auto& word : request.emulator)
            if (word.starts_with('/'))
                add_rule(word, read_and_run, false);
    }
    else {
        add_rule(request.output, every_fs_right(abi), true);
        add_rule(request.file, fs_read_file, true);
        add_shared_files(request.file);
    }
}

// A rule on one more file or folder; `required` ones that cannot be opened
// or given fail the confinement, the others are left out.
void Sandbox::add_rule(const fs::path& path, std::uint64_t access, bool required)
{
    if (required) {
        ::close(open_with_rule(path, access));
        return;
    }
    const int fd = open_path(path);
    if (fd < 0)
        return;
    add_landlock_rule(ruleset_, fd, rights_for(fd, access));
    ::close(fd);
}

// The file or folder, open for its path alone, with its rule given.
int Sandbox::open_with_rule(const fs::path& path, std::uint64_t access)
{
    const int fd = open_path(path);
    if (fd < 0)
        throw std::runtime_error(
            fmt::format("cannot open {} for the sandbox: {}", path.string(), std::strerror(errno)));
    if (!add_landlock_rule(ruleset_, fd, rights_for(fd, access))) {
        const int error = errno;
        ::close(fd);
        throw std::runtime_error(
            fmt::format("cannot give {} to the sandbox: {}", path.string(), std::strerror(error)));
    }
    return fd;
}

// What the source's folder shares with the other cases (headers, files it
// includes): all there is but the cases' own files and the folders that
// hold cases.
void Sandbox::add_shared_files(const fs::path& source)
{
    const auto folder = canonical_or_absolute(source).parent_path();
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const auto path = entry.path();
        const auto extension = path.extension();
        if (path.filename().string().starts_with('.') || walls.case_files.count(path) != 0 ||
            walls.case_folders.count(path) != 0 || extension == ".out" || extension == ".status" ||
            extension == ".in")
            continue;
        add_rule(path, read_and_run, false);
    }
}

Sandbox::~Sandbox()
{
    close_descriptors();
}

void Sandbox::close_descriptors() noexcept
{
    for (int* fd : {&ruleset_, &program_fd_})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
}

const char* Sandbox::apply() const noexcept
{
    const auto& can = walls.can;
    if (can.root) {
        // Another user, whose processes the bound counts, keeping only the
        // right to reach (through Landlock's walls) files root may reach.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        data[0].effective = data[0].permitted = data[0].inheritable = 1u << CAP_DAC_READ_SEARCH;
        // The system calls themselves: the C library's wrappers would have
        // every thread of vxcheck, whose memory the child still shares,
        // change user too, and wait for threads that are not the child's.
        if (::prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) != 0 ||
            ::syscall(SYS_setgroups, 0, nullptr) != 0 ||
            ::syscall(SYS_setresgid, gid_, gid_, gid_) != 0 ||
            ::syscall(SYS_setresuid, uid_, uid_, uid_) != 0)
            return "change of user";
        if (::syscall(SYS_capset, &header, data) != 0 ||
            ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_DAC_READ_SEARCH, 0, 0) != 0)
            return "capabilities";
    }
    else if (can.user_namespace) {
        if (::unshare(CLONE_NEWUSER) != 0)
            return "user namespace";
        if (!write_text("/proc/self/setgroups", "deny") ||
            !write_text("/proc/self/uid_map", uid_map_) ||
            !write_text("/proc/self/gid_map", gid_map_))
            return "user namespace's map";
    }
    // After the user namespace, whose bounds are set from the creator's.
    if (can.root || can.user_namespace) {
        const rlimit processes{walls.processes, walls.processes};
        if (::setrlimit(RLIMIT_NPROC, &processes) != 0)
            return "bound on processes";
    }
    const rlim_t memory = emulated_ ? 2 * walls.memory_bytes : walls.memory_bytes;
    const rlimit memory_limit{memory, memory};
    if (::setrlimit(emulated_ ? RLIMIT_DATA : RLIMIT_AS, &memory_limit) != 0)
        return "bound on memory";
    const auto cpu_s = static_cast<rlim_t>((cpu_limit_.count() + 999) / 1000);
    const rlimit cpu{cpu_s, cpu_s + 1};
    if (::setrlimit(RLIMIT_CPU, &cpu) != 0)
        return "bound on CPU time";
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return "no new privileges";
    if (ruleset_ >= 0) {
        const int self = ::open("/proc/self", O_PATH | O_CLOEXEC);
        if (self < 0 || !add_landlock_rule(ruleset_, self, fs_read_file | fs_read_dir))
            return "Landlock rule on /proc/self";
        ::close(self);
        if (::syscall(SYS_landlock_restrict_self, ruleset_, 0) != 0)
            return "Landlock";
    }
    if (!walls.filter.empty()) {
        const sock_fprog program{static_cast<unsigned short>(walls.filter.size()),
                                 const_cast<sock_filter*>(walls.filter.data())};
        if (::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0)
            return "seccomp";
    }
    return nullptr;
}

void Sandbox::started(pid_t first)
{
    if (!walls.can.user_namespace)
        return;
    struct stat info {};
    if (::stat(fmt::format("/proc/{}/ns/user", first).c_str(), &info) == 0)
        user_namespace_ = info.st_ino;
}

bool Sandbox::owns(pid_t pid) const
{
    if (walls.can.root) {
        // The real user, which a process cannot change back, where the
        // owner of its /proc folder follows whether it may be dumped.
        std::ifstream status(fmt::format("/proc/{}/status", pid));
        std::string word;
        while (status >> word && word != "Uid:") {
        }
        uid_t real = 0;
        if (!(status >> real))
            return true; // ended meanwhile: reaping it is harmless
        return real == uid_;
    }
    if (user_namespace_ != 0) {
        struct stat info {};
        if (::stat(fmt::format("/proc/{}/ns/user", pid).c_str(), &info) != 0)
            return true;
        return info.st_ino == user_namespace_;
    }
    return true;
}

std::string Sandbox::limit_reached(double cpu_s, long max_rss_kib, int signal) const
{
    const double cpu_limit_s = std::ceil(static_cast<double>(cpu_limit_.count()) / 1000);
    if (signal == SIGXCPU || (signal == SIGKILL && cpu_s >= cpu_limit_s))
        return fmt::format("its CPU time reached the limit of {} s", cpu_limit_s);
    const double rss = static_cast<double>(max_rss_kib) * 1024;
    if (!emulated_ && rss >= 0.9 * static_cast<double>(walls.memory_bytes))
        return fmt::format("its memory reached the limit of {} MiB", walls.memory_bytes >> 20);
    return "";
}

} // namespace vxcheck
