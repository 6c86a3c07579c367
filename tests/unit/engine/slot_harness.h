// slot_harness.h: the smallest test slot parser: reads (slot name attribute...)
// or (multislot name attribute...) with the constraint and default
// attributes, as a template's slot parser will, until deftemplates exist.
#ifndef SLOT_HARNESS_H
#define SLOT_HARNESS_H

#include <string>

#include "language_fixture.h"

namespace enginetest {

struct TestSlot {
    bool multifield = false;
    CONSTRAINT_RECORD *record = nullptr;
    EXPRESSION *defaults = nullptr;
    bool defaultGiven = false;
    bool dynamic = false;
    int noneGiven = 0;
    int deriveGiven = 0;
};

// False after an error, whose messages are captured; the slot is freed then.
bool ParseTestSlot(const std::string &text, TestSlot *slot);
void FreeTestSlot(TestSlot *slot);

// The record of a single-field (or multifield) slot with these attributes,
// or null after an error. Release it with ReleaseConstraintRecord.
CONSTRAINT_RECORD *RecordFrom(const std::string &attributes, bool multifield = false);

} // namespace enginetest

#endif
