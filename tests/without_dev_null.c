/* Runs a program where /dev/null cannot be opened, as in a minimal
 * container: in a mount namespace of its own whose /dev is an empty file
 * system, with standard output closed.  Exits with status 77 when such a
 * namespace cannot be made here.
 * Usage: without_dev_null PROGRAM ARG... */
#define _GNU_SOURCE
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    if (unshare(CLONE_NEWNS) != 0 || mount(NULL, "/", NULL, MS_REC | MS_PRIVATE, NULL) != 0 ||
        mount("none", "/dev", "tmpfs", 0, NULL) != 0)
        return 77;
    close(1);
    execv(argv[1], argv + 1);
    return 127;
}
