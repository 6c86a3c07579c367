// procedure_harness.h: the smallest body-with-parameters harness: named test
// procedures made of a parameter list and a body, called from commands as
// (test-call name arguments...) the way a deffunction call runs, until
// deffunctions exist.
#ifndef PROCEDURE_HARNESS_H
#define PROCEDURE_HARNESS_H

#include <string>

#include "language_fixture.h"

namespace enginetest {

// Parses "(parameters) actions..." with return allowed in the actions, as the
// deffunction parser does; false after an error (its messages are captured).
// The resolver and bind check, when given, take part in the body's parse.
bool DefineTestProcedure(const std::string &name, const std::string &text, VARIABLE_RESOLVER resolver = nullptr,
                         BIND_CHECK bindCheck = nullptr);

// The local count of a defined procedure's body.
int TestProcedureLocals(const std::string &name);

// Registers test-call, test-void (no value) and test-same-block (whether both
// arguments are the same multifield) once.
void RegisterHarnessFunctions();

// Forgets every test procedure and the top-level bindings.
void ForgetTestProcedures();

class ProcedureTest : public LanguageTest {
  protected:
    void SetUp() override
    {
        LanguageTest::SetUp();
        RegisterHarnessFunctions();
    }
    void TearDown() override { ForgetTestProcedures(); }
};

} // namespace enginetest

#endif
