/* A host program that links vxlib itself and exports its symbols
 * (-rdynamic), so that the plug-ins it loads see its copy of the library.
 * It times an interval with its own copy, loads the two plug-ins named on
 * its command line with RTLD_GLOBAL, so that the second sees the first's
 * symbols too, has each time an interval with its own copy, and times one
 * more with its own; then it writes a line and returns the status given.
 * Its gettimeofday, which every copy reaches, reads the clock it sets, so
 * that each interval lasts a known number of seconds.
 * Usage: timing_host PLUGIN_A PLUGIN_B STATUS */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/time.h>

#include <vxlib.h>

static long fake_seconds;

int gettimeofday(struct timeval* restrict tv, void* restrict tz)
{
    (void)tz;
    tv->tv_sec = fake_seconds;
    tv->tv_usec = 0;
    return 0;
}

typedef void (*timer_function)(int line);

struct plugin {
    timer_function start, stop;
};

static struct plugin load(const char* path)
{
    struct plugin loaded = {NULL, NULL};
    void* object = dlopen(path, RTLD_NOW | RTLD_GLOBAL);
    if (object == NULL) {
        fprintf(stderr, "timing_host: %s\n", dlerror());
        exit(98);
    }
    *(void**)&loaded.start = dlsym(object, "plugin_start");
    *(void**)&loaded.stop = dlsym(object, "plugin_stop");
    if (loaded.start == NULL || loaded.stop == NULL)
        exit(99);
    return loaded;
}

/* One interval of the given seconds, from the given second on. */
static void time_interval(timer_function start, timer_function stop, int label, long from,
                          long seconds)
{
    fake_seconds = from;
    start(label);
    fake_seconds = from + seconds;
    stop(label + 1);
}

static void host_start(int line)
{
    _vexa_starttime(line);
}
static void host_stop(int line)
{
    _vexa_stoptime(line);
}

int main(int argc, char** argv)
{
    if (argc != 4)
        return 97;
    time_interval(host_start, host_stop, 1, 100, 1);
    const struct plugin first = load(argv[1]);
    time_interval(first.start, first.stop, 10, 200, 2);
    const struct plugin second = load(argv[2]);
    time_interval(second.start, second.stop, 20, 300, 3);
    time_interval(host_start, host_stop, 3, 400, 4);
    putint(7);
    printf(" host done\n");
    return atoi(argv[3]);
}
