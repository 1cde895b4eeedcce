// Crash dumps: on a segmentation fault or an abort, the call stack goes to
// crashdump.txt in the settings folder and the process ends with exit code 1.
#pragma once

namespace tav::util {

// Installs the handler for SIGSEGV and SIGABRT. Everything the handler needs
// (the dump's path, the log line) is prepared here, because in the handler only
// async-signal-safe calls may run. Call again after the settings folder or the
// log file changed.
void start_crashdumps();
// Nothing: the handler stays installed until the process ends.
void end_crashdumps();

} // namespace tav::util
