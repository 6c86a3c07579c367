// language_fixture.cpp: the whole engine with a capture router for tests of the
// evaluator, the parser and the command evaluator.
#include "language_fixture.h"

#include <cstring>

namespace enginetest {

namespace {

// Brings the engine up once per process and turns its output into a list that tests can read. The
// router claims every logical name except stdin and open string streams, which must keep reaching
// their own handlers. Exit requests are recorded as codes instead of ending the process.
int CaptureAll(const char *logicalName)
{
    return std::strcmp(logicalName, "stdin") != 0 && FindStringStream(logicalName) == nullptr;
}

int CapturePrint(const char *logicalName, const char *text)
{
    Writes().push_back({logicalName, text});
    return 1;
}

void RecordExitCode(int exitCode) { ExitCodes().push_back(exitCode); }

} // namespace

void StartWholeEngine()
{
    static bool started = false;
    if (started) return;
    started = true;
    // Installed before the engine starts, so that an exit requested during startup is recorded
    // too.
    InstallSystemExit(RecordExitCode);
    InitializeEngine();
    RegisterRouter("capture", 100, CaptureAll, CapturePrint, nullptr, nullptr, nullptr);
}

std::string RunCommand(const std::string &command)
{
    Writes().clear();
    ExecuteCommandString(command.c_str());
    // Clears what a failed command leaves behind, so the next one can run.
    SetHaltFlag(0);
    FlagEvaluationError(0);
    std::string text;
    for (const Write &write : Writes()) {
        if (write.logicalName == "stdout" || write.logicalName == "werror") text += write.text;
    }
    return text;
}

bool SymbolExists(const char *text)
{
    SYMBOL_HN **table = CurrentSymbolTable();
    for (unsigned long i = 0; i < SYMBOL_HASH_SIZE; i++)
        for (SYMBOL_HN *atom = table[i]; atom != nullptr; atom = atom->next)
            if (std::strcmp(atom->contents, text) == 0) return true;
    return false;
}

} // namespace enginetest
