/* A plug-in that takes in the whole vxlib archive and writes through it. */
#include <vxlib.h>

void plugin_run(void);

void plugin_run(void) { putint(42); }
