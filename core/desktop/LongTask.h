#pragma once

// What a Desktop needs to run a long task (Desktop::RunLongTask): the receiver of the
// work's progress reports (`ProgressSink`), the scope that sends one thread's reports
// to it (`ProgressScope`), and `TaskCancelled`, which the work stops with once the
// receiver said stop; and `TryStartThread`, which starts the worker thread or says it
// could not. They are the numeric routines' own; the desktop side reaches them here,
// through core.
#include "numeric/Progress.h"
#include "numeric/Threads.h"
