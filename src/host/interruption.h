// SIGINT, SIGTERM and SIGHUP taken by the main flow of a verb: the handler
// only notes the signal, and the work asks interrupted() where it can stop
// (between data sets, before OUT is put in place, while it waits for a
// child), so that nothing is removed under its feet. The verb then undoes
// what it made and ends with 128 + the signal's number.
#pragma once

#include <sys/types.h>

namespace zudezuv::host {

// Installs the handlers. Until then a signal ends the program as usual.
void catch_interruptions();

// Whether one of the signals came; its number, or 0.
bool interrupted();
int interruption_signal();

// Waits for child `pid` (the leader of a process group of its own) to end,
// and returns its wait status. When the run is interrupted meanwhile, ends
// the child's whole group (SIGTERM, then SIGKILL after a grace period),
// waits for it, and returns -1.
int wait_for_child(pid_t pid);

} // namespace zudezuv::host
