// language_fixture.h: brings the whole engine up once per test process
// (InitializeEngine) and captures its output like the substrate fixture.
#ifndef LANGUAGE_FIXTURE_H
#define LANGUAGE_FIXTURE_H

#include <string>

#include "engine_fixture.h"

namespace enginetest {

void StartWholeEngine();

// Runs one command text and returns everything it wrote to stdout and werror.
std::string RunCommand(const std::string &command);

// Whether a symbol of the text is in the symbol table, without making one.
bool SymbolExists(const char *text);

class LanguageTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        StartWholeEngine();
        Writes().clear();
        ExitCodes().clear();
        SetHaltFlag(0);
        FlagEvaluationError(0);
    }
};

} // namespace enginetest

#endif
