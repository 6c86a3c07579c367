// sysdep.cpp: the system-dependent end of the process, replaceable so that
// tests can observe the exit code.
#include "sysdep.h"

#include <cstdlib>

namespace {

void StandardExit(int exitCode) { std::exit(exitCode); }

SYSTEM_EXIT_FUNCTION ExitFunction = StandardExit;

} // namespace

void SystemExit(int exitCode) { ExitFunction(exitCode); }

SYSTEM_EXIT_FUNCTION InstallSystemExit(SYSTEM_EXIT_FUNCTION function)
{
    SYSTEM_EXIT_FUNCTION previous = ExitFunction;
    ExitFunction = (function != nullptr) ? function : StandardExit;
    return previous;
}
