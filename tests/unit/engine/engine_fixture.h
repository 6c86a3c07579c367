// engine_fixture.h: brings up the engine's substrate once per test process
// and captures what reaches the routers, write by write, and exit codes.
#ifndef ENGINE_FIXTURE_H
#define ENGINE_FIXTURE_H

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nelko.h"

namespace enginetest {

struct Write {
    std::string logicalName;
    std::string text;
};

// Every write that the capture router received, in order.
std::vector<Write> &Writes();

// The text written to one logical name, all writes joined.
std::string TextOf(const std::string &logicalName);

// The exit codes that reached the process exit since the last reset.
std::vector<int> &ExitCodes();

// Sets up memory, atoms and routers once, then registers the capture
// router (priority 100, claims the engine's output names) and replaces
// the process exit with a recorder.
void StartEngine();

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        StartEngine();
        Writes().clear();
        ExitCodes().clear();
        EvaluationErrorFlag = 0;
        HaltFlag = 0;
    }
};

} // namespace enginetest

#endif
