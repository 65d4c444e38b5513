/* A host program that knows nothing of vxlib: it loads the plug-in named on
 * its command line, runs its function, unloads it unless told to keep it,
 * then writes a line of its own and returns 0.  Told to probe, it says on
 * standard error whether descriptor 1 is open once the plug-in is loaded. */
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 97;
    void* plugin = dlopen(argv[1], RTLD_NOW);
    if (plugin == NULL) {
        fprintf(stderr, "dlopen_host: %s\n", dlerror());
        return 98;
    }
    void (*run)(void);
    *(void**)&run = dlsym(plugin, "plugin_run");
    if (run == NULL)
        return 99;
    if (argc >= 3 && strcmp(argv[2], "probe") == 0)
        fprintf(stderr, "descriptor 1 %s\n", fcntl(1, F_GETFD) == -1 ? "closed" : "open");
    run();
    if (argc < 3 || strcmp(argv[2], "keep") != 0)
        dlclose(plugin);
    printf("host done\n");
    return 0;
}
