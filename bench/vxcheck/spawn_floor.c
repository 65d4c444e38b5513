/* The least that a runner of test programs must do: start each program with
 * its input file on standard input, at most JOBS at a time, and wait for it.
 * Output is thrown away and nothing is compared, so no runner can be faster.
 * Usage: spawn_floor JOBS PROGRAM...   (the input of PROGRAM is PROGRAM.in)
 * Exit status 1 when any program did not exit with 0. */
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

static void start(char* program, int discard)
{
    char input[4096];
    if (snprintf(input, sizeof input, "%s.in", program) >= (int)sizeof input) {
        fprintf(stderr, "spawn_floor: expected a shorter path, found %s\n", program);
        exit(2);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, discard, 1);
    posix_spawn_file_actions_adddup2(&actions, discard, 2);
    char* argv[] = {program, NULL};
    pid_t pid;
    int error = posix_spawn(&pid, program, &actions, NULL, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error) {
        fprintf(stderr, "spawn_floor: cannot start %s: %s\n", program, strerror(error));
        exit(2);
    }
}

/* 1 when the program that ended did not exit with 0. */
static int wait_one(void)
{
    int status;
    while (wait(&status) < 0)
        if (errno != EINTR) {
            perror("spawn_floor: wait");
            exit(2);
        }
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

int main(int argc, char** argv)
{
    int jobs = argc > 1 ? atoi(argv[1]) : 0;
    if (jobs < 1) {
        fprintf(stderr, "spawn_floor: expected JOBS (at least 1) then programs, found %s\n",
                argc > 1 ? argv[1] : "nothing");
        return 2;
    }
    int discard = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (discard < 0) {
        perror("spawn_floor: /dev/null");
        return 2;
    }
    int running = 0, failed = 0;
    for (int i = 2; i < argc; ++i) {
        if (running == jobs) {
            failed |= wait_one();
            --running;
        }
        start(argv[i], discard);
        ++running;
    }
    while (running-- > 0)
        failed |= wait_one();
    return failed;
}
