#pragma once

// The machine's cores as the program uses them: how many there are, the cap a person
// sets on the threads of every team (`ThreadSetting`, `SetThreadSetting`) and the cap
// in force (`ThreadCap`, which MATRIVO_THREADS decides when it is set). They are the
// numeric routines' own; the settings window reaches them here, through core.
#include "numeric/Threads.h"
