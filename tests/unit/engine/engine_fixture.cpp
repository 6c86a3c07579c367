// engine_fixture.cpp: the shared start-up and capture router of the engine tests.
#include "engine_fixture.h"

#include <cstring>

namespace enginetest {

namespace {

// Keeps what the engine does visible to tests in memory: a router claims the listed output names
// and appends each print to one list, while a replacement exit handler appends exit codes to
// another. Starting the engine is guarded, so every fixture can ask for it while the set-up runs
// once per process.
const char *CapturedNames[] = {"stdout", "wnelko",   "wdialog", "wdisplay",
                               "werror", "wwarning", "wtrace"};

int CaptureQuery(const char *logicalName)
{
    for (const char *name : CapturedNames) {
        if (std::strcmp(name, logicalName) == 0) return 1;
    }
    return 0;
}

int CapturePrint(const char *logicalName, const char *text)
{
    Writes().push_back({logicalName, text});
    return 1;
}

void RecordExit(int exitCode) { ExitCodes().push_back(exitCode); }

} // namespace

std::vector<Write> &Writes()
{
    static std::vector<Write> writes;
    return writes;
}

std::vector<int> &ExitCodes()
{
    static std::vector<int> codes;
    return codes;
}

std::string TextOf(const std::string &logicalName)
{
    std::string text;
    for (const Write &write : Writes()) {
        if (write.logicalName == logicalName) text += write.text;
    }
    return text;
}

void StartEngine()
{
    static bool started = false;
    if (started) return;
    started = true;
    // Installed before the tables are built, so an exit requested during the set-up below is
    // recorded too.
    InstallSystemExit(RecordExit);
    CreatePoolTable();
    CreateAtomTables();
    InitializeRouters();
    RegisterRouter("capture", 100, CaptureQuery, CapturePrint, nullptr, nullptr, nullptr);
}

} // namespace enginetest
