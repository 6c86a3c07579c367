// slot_harness.cpp: a slot definition read attribute by attribute into a
// constraint record and a default chain, with the conflict check at the end.
#include "slot_harness.h"

#include <cstring>

namespace enginetest {

namespace {

// Turns the text of one slot definition into a TestSlot. ParseTestSlot checks the opening keyword
// and name, creates the constraint record and leaves the rest to ParseAttributes, which hands each
// attribute to the constraint or the default parser. After a success the caller owns the record
// and the default chain.
const char *const Source = "test-slot";

bool IsSymbol(const struct scanToken &token, const char *text)
{
    return token.type == SYMBOL && std::strcmp(ValueToString(token.value), text) == 0;
}

bool ParseAttributes(TestSlot *slot)
{
    struct attributeParseFlags flags;
    ResetConstraintParseFlags(&flags);
    struct scanToken token;
    // Each attribute parser has to consume its own closing parenthesis, because the next one seen
    // here ends the slot.
    for (ScanToken(Source, &token); token.type != RIGHT_PAREN; ScanToken(Source, &token)) {
        if (token.type != LEFT_PAREN) return false;
        ScanToken(Source, &token);
        if (token.type != SYMBOL) return false;
        const char *name = ValueToString(token.value);
        if (IsConstraintAttributeName(name)) {
            if (!ParseConstraintAttribute(Source, name, slot->record, &flags, slot->multifield)) return false;
            continue;
        }
        bool dynamic = std::strcmp(name, "default-dynamic") == 0;
        if (!dynamic && std::strcmp(name, "default") != 0) return false;
        // Both default keywords share this flag, so "default" followed by "default-dynamic" fails
        // too.
        if (slot->defaultGiven) return false;
        int error;
        slot->defaultGiven = true;
        slot->dynamic = dynamic;
        slot->defaults = ParseDefaultAttribute(Source, slot->multifield, dynamic, 1, &slot->noneGiven,
                                               &slot->deriveGiven, &error);
        // The chain is already stored in the slot at this point, so the caller's clean-up covers
        // it.
        if (error) return false;
    }
    return CheckConstraintAttributeConflicts(slot->record) != 0;
}

} // namespace

bool ParseTestSlot(const std::string &text, TestSlot *slot)
{
    Writes().clear();
    *slot = TestSlot();
    BeginStringInput(Source, text.c_str(), 0);
    struct scanToken token;
    ScanToken(Source, &token);
    bool ok = token.type == LEFT_PAREN;
    if (ok) {
        ScanToken(Source, &token);
        slot->multifield = IsSymbol(token, "multislot");
        ok = slot->multifield || IsSymbol(token, "slot");
    }
    if (ok) {
        ScanToken(Source, &token);
        ok = token.type == SYMBOL;
    }
    if (ok) {
        slot->record = NewConstraintRecord();
        ok = ParseAttributes(slot);
    }
    EndStringInput(Source);
    // Reset after success and failure alike, so that a parse error does not carry over into later
    // work.
    FlagEvaluationError(0);
    SetHaltFlag(0);
    if (!ok) FreeTestSlot(slot);
    return ok;
}

void FreeTestSlot(TestSlot *slot)
{
    ReleaseConstraintRecord(slot->record);
    FreeExpressionTree(slot->defaults);
    *slot = TestSlot();
}

CONSTRAINT_RECORD *RecordFrom(const std::string &attributes, bool multifield)
{
    TestSlot slot;
    if (!ParseTestSlot(std::string(multifield ? "(multislot s " : "(slot s ") + attributes + ")", &slot))
        return nullptr;
    // Only the record is handed on; the default chain would be lost with the local slot.
    FreeExpressionTree(slot.defaults);
    return slot.record;
}

} // namespace enginetest
