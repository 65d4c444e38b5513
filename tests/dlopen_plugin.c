/* A plug-in that takes in the whole vxlib archive and writes and times
 * through it. */
#include <vxlib.h>

void plugin_run(void);
void plugin_start(int line);
void plugin_stop(int line);

void plugin_run(void)
{
    putint(42);
}

void plugin_start(int line)
{
    _vexa_starttime(line);
}

void plugin_stop(int line)
{
    _vexa_stoptime(line);
}
