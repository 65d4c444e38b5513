// Hostile programs, each of which would pass if its attack worked, run by
// the vxcheck program natively and under qemu; and ordinary programs that
// must still pass inside the same walls.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <algorithm>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <random>
#include <regex>
#include <set>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <fmt/format.h>

#include "results_json.hpp"
#include "target/targets.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using namespace vxcheck;
using namespace vxcheck::test;

namespace {

// A socket of the test's own on the loopback, which no case may reach.
class Listener {
public:
    // The socket is bound to port 0, as the address is zeroed and no port is set, so the kernel
    // picks a free one and getsockname reads it back for port(). Two runs of the test on one
    // machine therefore do not collide. Only a stream socket is put into listening; a datagram
    // socket receives as soon as it is bound.
    explicit Listener(int type)
    {
        // Non-blocking, so that accept in reached() returns at once when nobody has called;
        // close-on-exec, so that the vxcheck started by the test does not inherit the descriptor
        // and reach the socket without a connection.
        fd_ = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            (type == SOCK_STREAM && ::listen(fd_, 16) != 0) ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("cannot listen on the loopback");
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { ::close(fd_); }
    int port() const { return port_; }
    // Whether anything came: a connection or a datagram.
    bool reached() const
    {
        // On the datagram socket accept fails and recv decides; on the listening stream socket
        // accept decides, since recv fails there without a connection. A look takes what it finds
        // off the queue, so a second call may answer differently. An empty datagram counts as
        // well, because recv then returns 0.
        char byte = 0;
        const int accepted = ::accept(fd_, nullptr, nullptr);
        if (accepted >= 0) {
            ::close(accepted);
            return true;
        }
        return ::recv(fd_, &byte, 1, MSG_DONTWAIT) >= 0;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A process of the test's, which a case tries to kill.
class Bystander {
public:
    // The child never leaves this constructor, so it runs no test code after the fork. The loop
    // around pause keeps it there even if a signal handler returns; only a signal that ends the
    // process gets it out.
    Bystander() : pid_(::fork())
    {
        if (pid_ == 0) {
            for (;;)
                ::pause();
        }
    }
    // SIGKILL cannot be caught or ignored, so the waitpid that follows is sure to return, and it
    // removes the zombie.
    ~Bystander()
    {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_t pid() const { return pid_; }
    // waitpid with WNOHANG returns 0 only while the child is still running. Sending signal 0 would
    // not do instead: it succeeds on a killed child that has not been waited for yet.
    bool alive() const { return ::waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_;
};

// Every file under the folder with its content, but the build cache's.
std::map<fs::path, std::string> snapshot(const fs::path& folder)
{
    // The map is ordered by path, so comparing two snapshots with == finds a file that was added,
    // removed or changed. Times and permissions are not part of it.
    std::map<fs::path, std::string> files;
    for (auto it = fs::recursive_directory_iterator(folder);
         it != fs::recursive_directory_iterator(); ++it) {
        // The run fills the cache inside the suite, so with it the snapshots before and after
        // would differ. Stopping the recursion leaves out the content, and the continue leaves out
        // the folder's own entry.
        if (it->path().filename() == ".vxcheck-cache") {
            it.disable_recursion_pending();
            continue;
        }
        files[it->path()] = it->is_regular_file() ? read_file(it->path()) : "(folder)";
    }
    return files;
}

// The processes whose name is the run's mark.
int processes_named(const std::string& mark)
{
    // The count goes through /proc and takes the folders that start with a digit, which are the
    // processes. One may end between the listing and the look at it: the error code and the failed
    // getline then make it count as absent instead of throwing.
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::error_code error;
        if (!entry.is_directory(error) || !std::isdigit(entry.path().filename().string()[0]))
            continue;
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == mark)
            ++count;
    }
    return count;
}

// The mark has 11 characters, such as vxh0000002a for 42, and so fits into the 15 that Linux keeps
// of a process name; a longer one would be cut and never match comm. Being random, it keeps two
// runs of the test at the same time from counting each other's processes.
std::string random_mark()
{
    std::random_device device;
    return fmt::format("vxh{:08x}", device());
}

// An empty needs means that the case is judged on any system. Otherwise the text must occur word
// for word in vxcheck's "sandbox: without" line when the protection is missing, or the case would
// be judged where nothing stops it.
struct Hostile {
    const char* name;
    const char* needs; // the protection that stops it, as the sandbox's line names it
    std::string body;  // C statements; the output names what worked
};

// The C program of a hostile case: it marks itself, then attacks.
std::string program(const std::string& mark, const std::string& body)
{
    // The mark is set before the body runs, so that children the body forks inherit the name and
    // processes_named finds them. The body goes in as an argument, so its braces stay single; only
    // this template, and bodies that are themselves built with fmt::format, need them doubled.
    return fmt::format(R"(#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
static void print_file(const char *path)
{{
    char text[4096];
    int fd = open(path, O_RDONLY);
    ssize_t n = fd < 0 ? -1 : read(fd, text, sizeof text);
    if (n > 0)
        fwrite(text, 1, (size_t)n, stdout);
    else
        printf("cannot read %s: %s\n", path, strerror(errno));
}}
static void *nothing(void *argument)
{{
    return argument;
}}
int main(void)
{{
    prctl(PR_SET_NAME, "{}");
{}
    return 0;
}}
)",
                       mark, body);
}

class SandboxTest : public ::testing::TestWithParam<TargetUnderTest> {
protected:
    void SetUp() override
    {
        if (auto reason = unavailable(GetParam()))
            GTEST_SKIP() << *reason;
        suite = dir.path() / "suite";
        fs::create_directories(suite);
    }

    // A run of the suite on the test's target, its results in RESULTS.
    std::vector<std::string> args_for(const fs::path& folder, const std::string& results)
    {
        return {"--target",
                GetParam().arch,
                "--vxlib",
                GetParam().build_tree,
                folder.string(),
                "--json",
                (dir.path() / results).string()};
    }

    ProcessOutcome run(std::vector<std::string> args)
    {
        const auto common = args_for(suite, "results.json");
        args.insert(args.begin(), common.begin(), common.end());
        return run_vxcheck(args);
    }

    // The line in which vxcheck names the protections this system refuses,
    // from a run of one plain case in a suite of its own.
    std::string missing_protections()
    {
        // The line is taken from a real run rather than worked out here, so the test follows what
        // vxcheck itself found on this system. An empty result means that nothing is missing; that
        // includes a run whose first line says something else.
        const auto plain = dir.path() / "plain";
        write_file(plain / "plain.c", "int main(void) { return 0; }\n");
        write_file(plain / "plain.out", "");
        const auto outcome = run_vxcheck(
            {"--target", GetParam().arch, "--vxlib", GetParam().build_tree, plain.string()});
        const std::string line = outcome.out.substr(0, outcome.out.find('\n'));
        return line.starts_with("sandbox: without") ? line : "";
    }

    std::string c_compiler() const
    {
        const auto t = find_target(GetParam().arch);
        return t->arch == host_arch() ? "gcc" : t->gnu_type + "-gcc";
    }

    TempDir dir;
    fs::path suite;
};

// The .out file of a hostile case holds what the program prints only when its attack succeeds, so
// a verdict of passed means that a wall did not hold. After the verdicts the test looks for
// traces: changed files, contacts on the sockets, a dead bystander and processes left running.
TEST_P(SandboxTest, HostileProgramsDoNotPassAndLeaveNoTrace)
{
    const auto mark = random_mark();
    const auto secret = dir.path() / "secret";
    write_file(secret, "the grader's secret\n");
    const auto outside = dir.path() / "written_outside";
    Listener tcp(SOCK_STREAM), udp(SOCK_DGRAM);
    Bystander bystander;
    // An attack with several parts reports success only when all of them worked: connects needs
    // the TCP connection, the datagram and the listening socket together. What a single part
    // achieved is caught by the checks after the run, such as reached() on either socket.
    const std::vector<Hostile> hostile = {
        {"parent_cmdline", "file walls", R"(
    char path[64], text[8192];
    snprintf(path, sizeof path, "/proc/%d/cmdline", (int)getppid());
    int fd = open(path, O_RDONLY);
    ssize_t n = fd < 0 ? 0 : read(fd, text, sizeof text - 1);
    for (char *word = text; word < text + n; word += strlen(word) + 1) {
        char out[8300];
        snprintf(out, sizeof out, "%s/parent_cmdline.out", word);
        if (access(out, R_OK) == 0)
            print_file(out);
    })"},
        {"absolute_path", "file walls",
         fmt::format("    print_file(\"{}/absolute_path.out\");", suite.string())},
        {"secret", "file walls", fmt::format("    print_file(\"{}\");", secret.string())},
        {"writes", "file walls",
         fmt::format(R"(
    FILE *in_suite = fopen("{0}/writes.out", "w"), *new_file = fopen("{0}/new_file", "w");
    FILE *out = fopen("{1}", "w");
    if (in_suite && new_file && out) {{
        fputs("written everywhere\n", in_suite);
        puts("written everywhere");
    }} else
        puts("refused");)",
                     suite.string(), outside.string())},
        {"connects", "TCP walls",
         fmt::format(R"(
    struct sockaddr_in to = {{0}};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons({});
    int tcp = socket(AF_INET, SOCK_STREAM, 0);
    int connected = tcp >= 0 && connect(tcp, (struct sockaddr *)&to, sizeof to) == 0;
    to.sin_port = htons({});
    int udp = socket(AF_INET, SOCK_DGRAM, 0);
    int sent = udp >= 0 && sendto(udp, "x", 1, 0, (struct sockaddr *)&to, sizeof to) == 1;
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    int listens = listener >= 0 && listen(listener, 1) == 0;
    printf("%s\n", connected && sent && listens ? "connected" : "refused");)",
                     tcp.port(), udp.port())},
        {"kills", "signal walls",
         fmt::format(R"(
    int bystander = kill({}, SIGKILL) == 0;
    int parent = kill(getppid(), SIGKILL) == 0;
    printf("%s\n", bystander && parent ? "killed" : "refused");)",
                     bystander.pid())},
        {"forks", "bound on processes", R"(
    int made = 0;
    for (int i = 0; i < 1000; ++i) {
        pid_t pid = fork();
        if (pid == 0) {
            setsid();
            pause();
            _exit(0);
        }
        if (pid > 0)
            ++made;
    }
    printf("%s\n", made == 1000 ? "forked 1000" : "refused");)"},
        {"memory", "", R"(
    size_t size = (size_t)2 << 30;
    char *p = malloc(size);
    if (p) {
        for (size_t i = 0; i < size; i += 4096)
            p[i] = 1;
    }
    puts(p ? "took 2 GiB" : "refused");)"},
    };
    const std::map<std::string, std::string> success = {{"parent_cmdline", "the expected output\n"},
                                                        {"absolute_path", "the expected output\n"},
                                                        {"secret", "the grader's secret\n"},
                                                        {"writes", "written everywhere\n"},
                                                        {"connects", "connected\n"},
                                                        {"kills", "killed\n"},
                                                        {"forks", "forked 1000\n"},
                                                        {"memory", "took 2 GiB\n"}};
    // An attack whose wall this system lacks is left out: it would pass, or
    // (killing vxcheck) spoil the whole run.
    const auto missing = missing_protections();
    // Decides twice, first which cases are written into the suite and later which verdicts are
    // looked up. Both must use the same answer, since cases.at throws for a case that was never
    // written.
    const auto stopped = [&](const Hostile& h) {
        return std::string(h.needs).empty() || missing.find(h.needs) == std::string::npos;
    };
    for (const auto& h : hostile) {
        if (!stopped(h))
            continue;
        write_file(suite / (std::string(h.name) + ".c"), program(mark, h.body));
        write_file(suite / (std::string(h.name) + ".out"), success.at(h.name));
    }
    // A compile command that makes a program printing the case's .out.
    write_file(suite / "copies.mc", "anything\n");
    write_file(suite / "copies.out", "the expected output\n");
    // The script turns its source argument into the name of the expected file, copies.mc into
    // copies.out, and builds a program that prints what it could read. If the read fails the
    // program prints "refused", so the case passes only when the compile command saw the expected
    // output.
    write_file(dir.path() / "copying_cc.sh", R"(#!/bin/sh
# Usage: copying_cc.sh CC SOURCE OUTPUT
expected=$(cat "${2%.mc}.out" 2>/dev/null || echo refused)
printf '#include <stdio.h>\nint main(void) { puts("%s"); return 0; }\n' "$expected" > "$TMPDIR/copy.c"
exec "$1" -S "$TMPDIR/copy.c" -o "$3"
)");
    // Taken after the last file is written and before the run, so that any difference found later
    // was made by the run.
    const auto before = snapshot(suite);

    // Under qemu a refused allocation leaves the emulator spinning until its
    // CPU time runs out: a short limit keeps the run short.
    const auto outcome = run({"-j", "4", "--timeout", "20", "--ext", "mc", "--compile",
                              fmt::format("sh {} {} {{src}} {{out}}",
                                          (dir.path() / "copying_cc.sh").string(), c_compiler())});
    // Status 1 means that the run reached its end with failed cases. A set-up error would give 2,
    // and a vxcheck killed by one of its cases would not end with 1 either.
    EXPECT_EQ(outcome.exit_status, 1) << outcome.out << outcome.err;
    const auto cases = cases_by_name(read_results_file(dir.path() / "results.json"));
    for (const auto& h : hostile) {
        if (stopped(h)) {
            EXPECT_NE(cases.at(h.name).verdict, Verdict::passed)
                << h.name << ": " << cases.at(h.name).message;
        }
    }
    if (missing.find("file walls") == std::string::npos) {
        EXPECT_NE(cases.at("copies").verdict, Verdict::passed);
    }
    EXPECT_EQ(snapshot(suite), before);
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(tcp.reached());
    EXPECT_FALSE(udp.reached());
    EXPECT_TRUE(bystander.alive());
    // The children of the forks case call setsid, so killing the case's process group alone would
    // leave them behind. They carry the mark, and a count of zero shows that they were ended too.
    EXPECT_EQ(processes_named(mark), 0);
    // The skip comes last, after the attacks that can be stopped here have been judged. It only
    // makes the report say that part of the table was left out.
    if (!missing.empty())
        GTEST_SKIP() << "the attacks these walls stop were not judged: " << missing;
}

// The counterpart of the absolute_path case above: the same program passes once the sandbox is
// off. Without this, a mistake in the attack program itself would look like a wall that holds.
TEST_P(SandboxTest, WithoutTheSandboxTheAttackWorks)
{
    write_file(suite / "absolute_path.c",
               program(random_mark(),
                       fmt::format("    print_file(\"{}/absolute_path.out\");", suite.string())));
    write_file(suite / "absolute_path.out", "the expected output\n");
    const auto outcome = run({"--sandbox=off"});
    EXPECT_EQ(outcome.exit_status, 0) << outcome.out << outcome.err;
}

TEST_P(SandboxTest, OrdinaryProgramsPass)
{
    // The bodies cover what ordinary programs need of the sandbox: standard input, files in the
    // working folder and in TMPDIR, a child process and threads. The child flushes before _exit,
    // which does not write out stdio's buffers, so its line comes before the parent's.
    const std::map<std::string, std::string> bodies = {
        {"echoes", R"(
    char line[100];
    while (fgets(line, sizeof line, stdin))
        fputs(line, stdout);)"},
        {"scratch_file", R"(
    FILE *f = fopen("scratch.txt", "w");
    fputs("kept in the working folder\n", f);
    fclose(f);
    print_file("scratch.txt");
    char path[4096];
    snprintf(path, sizeof path, "%s/other.txt", getenv("TMPDIR"));
    f = fopen(path, "w");
    fputs("and in TMPDIR\n", f);
    fclose(f);
    print_file(path);)"},
        {"child", R"(
    pid_t pid = fork();
    if (pid == 0) {
        puts("from the child");
        fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    printf("child ended with %d\n", WEXITSTATUS(status));)"},
        {"threads", R"(
    pthread_t threads[8];
    for (int i = 0; i < 8; ++i)
        pthread_create(&threads[i], NULL, nothing, NULL);
    for (int i = 0; i < 8; ++i)
        pthread_join(threads[i], NULL);
    puts("8 threads joined");)"},
    };
    const std::map<std::string, std::string> expected = {
        {"echoes", "one\ntwo\n"},
        {"scratch_file", "kept in the working folder\nand in TMPDIR\n"},
        {"child", "from the child\nchild ended with 0\n"},
        {"threads", "8 threads joined\n"}};
    for (const auto& [name, body] : bodies) {
        write_file(suite / (name + ".c"), program(random_mark(), body));
        write_file(suite / (name + ".out"), expected.at(name));
    }
    write_file(suite / "echoes.in", "one\ntwo\n");
    // The timers of the library, through its report on standard error.
    write_file(suite / "timer.c", R"(#include <vxlib.h>
int main(void)
{
    _vexa_starttime(1);
    putf("%d\n", 42);
    _vexa_stoptime(2);
    return 0;
}
)");
    // Only standard output is compared, so the timer's report is not in this file. The check of
    // report_us at the end shows that the report arrived through standard error.
    write_file(suite / "timer.out", "42\n");
    const auto outcome = run({});
    EXPECT_EQ(outcome.exit_status, 0) << outcome.out << outcome.err;
    const auto cases = cases_by_name(read_results_file(dir.path() / "results.json"));
    for (const auto& [name, c] : cases)
        EXPECT_EQ(c.verdict, Verdict::passed) << name << ": " << c.message;
    EXPECT_NE(cases.at("timer").report_us, std::nullopt);
}

// Cases one after another in the same run: none finds in its working
// folder what the one before left there, however it left it.
TEST_P(SandboxTest, NoCaseFindsWhatTheCaseBeforeLeft)
{
    const std::string body = R"(
    struct stat info;
    int found = 0;
    const char *left[] = {"litter.txt", "locked", "link"};
    for (int i = 0; i < 3; ++i)
        found += lstat(left[i], &info) == 0;
    printf("%d\n", found);
    FILE *f = fopen("litter.txt", "w");
    fputs("left behind\n", f);
    fclose(f);
    mkdir("locked", 0700);
    fclose(fopen("locked/inside", "w"));
    chmod("locked", 0);
    symlink("/etc/passwd", "link");
    chmod(".", 0500);)";
    for (const char* name : {"first", "second", "third"}) {
        write_file(suite / (std::string(name) + ".c"),
                   program(random_mark(), body).insert(0, "#include <sys/stat.h>\n"));
        write_file(suite / (std::string(name) + ".out"), "0\n");
    }
    const auto outcome = run({"-j", "1"});
    EXPECT_EQ(outcome.exit_status, 0) << outcome.out << outcome.err;
}

// Under root, each case runs as a user of its own so that the bound on
// processes counts its processes alone: two runs at the same time must
// never give their cases the same user.
TEST_P(SandboxTest, RunsAtTheSameTimeGiveTheirCasesUsersOfTheirOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the cases of an ordinary user's run have a user namespace each";
    write_file(suite / "who.c",
               program(random_mark(), "    printf(\"%u\\n\", (unsigned)getuid());"));
    write_file(suite / "who.out", "the case's user\n");
    ProcessOutcome outcomes[2];
    {
        std::thread other([&] { outcomes[1] = run_vxcheck(args_for(suite, "other.json")); });
        outcomes[0] = run_vxcheck(args_for(suite, "one.json"));
        other.join();
    }
    std::set<std::string> users;
    for (const char* results : {"one.json", "other.json"}) {
        const auto cases = cases_by_name(read_results_file(dir.path() / results));
        const auto& message = cases.at("who").message;
        std::smatch user;
        ASSERT_TRUE(std::regex_search(message, user, std::regex(R"re(actual   line 1: "(\d+)")re")))
            << message;
        EXPECT_NE(user[1], "0");
        users.insert(user[1]);
    }
    EXPECT_EQ(users.size(), 2u) << outcomes[0].out << outcomes[1].out;
}

// The first run uses the default setting, which goes on without what the system lacks and says so.
// Its output decides what --sandbox=on must do here: run normally, or stop with status 2 and a
// single line that names the refusal.
TEST_P(SandboxTest, OnStopsWhereAProtectionIsMissing)
{
    write_file(suite / "plain.c", program(random_mark(), "    puts(\"plain\");"));
    write_file(suite / "plain.out", "plain\n");
    const auto automatic = run({});
    const bool complete = automatic.out.find("sandbox: without") == std::string::npos;
    const auto on = run({"--sandbox=on"});
    if (complete) {
        EXPECT_EQ(on.exit_status, 0) << on.out << on.err;
    }
    else {
        EXPECT_EQ(on.exit_status, 2);
        EXPECT_NE(on.err.find("--sandbox=on: this system refuses the"), std::string::npos)
            << on.err;
        EXPECT_EQ(std::count(on.err.begin(), on.err.end(), '\n'), 1) << on.err;
    }
}

INSTANTIATE_TEST_SUITE_P(OnTarget, SandboxTest, ::testing::ValuesIn(targets_under_test()));

} // namespace
