// classpsr.cpp: the defclass construct: heading, is-a list, role and
// pattern-match qualifiers, slots, skipped message-handler declarations,
// and the installation of the new class in place of an old one of its name
// (errors CLASSPSR).
#include "classpsr.h"

#include <cstring>
#include <vector>

#include "bload.h"
#include "classcom.h"
#include "classfun.h"
#include "classini.h"
#include "clsltpsr.h"
#include "cstrcpsr.h"
#include "inherpsr.h"
#include "memalloc.h"
#include "moduldef.h"
#include "modulutl.h"
#include "msgpsr.h"
#include "pprint.h"
#include "prntutil.h"
#include "router.h"
#include "scanner.h"

namespace {

// Counts the defclass bodies being parsed. A count rather than a flag, so that user code run by a
// slot default may parse a defclass of its own: when the inner parse ends the count falls from 2
// to 1 and the outer parse still shows as in progress.
int ParsesInProgress = 0;

// Shared by the check before the body is parsed and the one after it, so that both refusals read
// alike.
void ReportCannotRedefineInUse(const char *name)
{
    WriteErrorHeader("CLASSPSR", 3, 0);
    WriteToLogicalName(LN_WERROR, name);
    WriteToLogicalName(LN_WERROR, " class cannot be redefined while\n");
    WriteToLogicalName(LN_WERROR, "    outstanding references to it still exist.\n");
}

// Decides from the name alone, before the body is read. A name not in use in the current module
// passes with *old null; a system class is refused whether in use or not; another class passes
// only if it can be deleted.
bool ValidateClassRedefinition(const char *name, DEFCLASS **old)
{
    *old = LookupDefclassInCurrentModule(name);
    if (*old == nullptr) return true;
    if ((*old)->systemClass) {
        WriteErrorHeader("CLASSPSR", 2, 0);
        WriteToLogicalName(LN_WERROR, "Cannot redefine a predefined system class.\n");
        return false;
    }
    if (DefclassDeletable(*old)) return true;
    ReportCannotRedefineInUse(name);
    return false;
}

// One of (role concrete|abstract) and (pattern-match non-reactive|reactive)
// after its name: value is 1 for the second word.
bool ParseClassQualifier(const char *logicalName, const char *qualifier, const char *value0,
                         const char *value1, bool *given, int *value)
{
    // A repeated qualifier is an error even when it gives the same word again.
    if (*given) {
        WriteErrorHeader("CLASSPSR", 4, 0);
        WriteToLogicalName(LN_WERROR, "Class ");
        WriteToLogicalName(LN_WERROR, qualifier);
        WriteToLogicalName(LN_WERROR, " already declared.\n");
        return false;
    }
    AppendPrettyPrintText(" ");
    struct scanToken token;
    ScanToken(logicalName, &token);
    // A token that is not a symbol leaves text null, so the string "abstract" in quotes is a
    // syntax error and not the word abstract.
    const char *text = (token.type == SYMBOL) ? ValueToString(token.value) : nullptr;
    if ((text != nullptr) && (std::strcmp(text, value1) == 0)) {
        *value = 1;
    } else if ((text != nullptr) && (std::strcmp(text, value0) == 0)) {
        *value = 0;
    } else {
        ReportSyntaxError("defclass");
        return false;
    }
    ScanToken(logicalName, &token);
    if (token.type != RIGHT_PAREN) {
        ReportSyntaxError("defclass");
        return false;
    }
    *given = true;
    return true;
}

// Skips a (message-handler ...) declaration after its keyword, keeping its
// tokens in the pretty form one blank apart, with no blank after "(" or
// before ")".
bool SkipHandlerDeclaration(const char *logicalName)
{
    // The opening parenthesis was read by ParseClassBody, so the depth starts at 1. In
    // "(message-handler put before)" the words leave it at 1 and the ")" takes it to 0.
    int depth = 1;
    bool afterParenthesis = false;
    while (depth > 0) {
        if (!afterParenthesis) AppendPrettyPrintText(" ");
        struct scanToken token;
        ScanToken(logicalName, &token);
        // Without this test an unclosed declaration would never bring the depth to 0.
        if (token.type == END_OF_INPUT) {
            ReportSyntaxError("message-handler declaration");
            return false;
        }
        if (token.type == LEFT_PAREN) {
            depth++;
        } else if (token.type == RIGHT_PAREN) {
            depth--;
            // Here the blank appended above and the scanned ")" are the last two pieces: both are
            // taken off and ")" is put back alone. Straight after "(" no blank was added, so "()"
            // needs no repair.
            if (!afterParenthesis) {
                UndoPrettyPrintAppend();
                UndoPrettyPrintAppend();
                AppendPrettyPrintText(")");
            }
        }
        afterParenthesis = token.type == LEFT_PAREN;
    }
    return true;
}

// While a class's slots are parsed, their defaults may run user code: the
// superclasses are held busy so that it cannot delete them.
void HoldSuperclasses(CLASS_LINK_ARRAY *precedence, bool hold)
{
    // Entry 0 is the place of the new class, which does not exist yet. Each call with true needs
    // one with false on the same list, or the busy counts stay wrong.
    for (uint32_t i = 1; i < precedence->classCount; i++) {
        if (hold) precedence->classArray[i]->busyCount++;
        else precedence->classArray[i]->busyCount--;
    }
}

// Only the direct superclasses get the link. The list is read from the class itself, so it must
// have been copied there first.
void LinkAsSubclass(DEFCLASS *cls)
{
    for (uint32_t i = 0; i < cls->directSuperclassList.classCount; i++)
        InsertClassLink(&cls->directSuperclassList.classArray[i]->directSubclassList, cls, -1);
}

// Moves the chain into one array, keeping the order of the slots. The descriptors are copied as
// they stand, so their names, constraints and defaults pass to the array, and only the pool
// records are freed.
void PackClassSlots(DEFCLASS *cls, SLOT_LINK *chain)
{
    uint32_t count = 0;
    for (SLOT_LINK *link = chain; link != nullptr; link = link->next) count++;
    cls->ownSlots = (SLOT_DESC *)GetPoolBlockLong(sizeof(SLOT_DESC) * count);
    cls->ownSlotCount = count;
    uint32_t i = 0;
    while (chain != nullptr) {
        SLOT_LINK *next = chain->next;
        SLOT_DESC *slot = &cls->ownSlots[i++];
        *slot = *chain->desc;
        slot->ownerClass = cls;
        // The copy still points at the pool record that is freed below, so it is aimed at its new
        // place in the array.
        slot->sharedValue.desc = slot;
        slot->sharedValue.value = nullptr;
        FreePoolRecord(slotDescriptor, chain->desc);
        FreePoolRecord(slotLink, chain);
        chain = next;
    }
}

// Sets the bit of every module from which the class is found.
void BuildClassScopeMap(DEFCLASS *cls)
{
    // One bit for each module: index 10 is bit 2 of byte 1. The extra byte covers the remainder of
    // the division, so 8 modules get 2 bytes.
    std::vector<unsigned char> buffer((size_t)DefmoduleCount() / 8 + 1, 0);
    struct defmodule *home = cls->header.moduleItem->theModule;
    const char *name = ValueToString(cls->header.name);
    // The lookup depends on the current module, which the loop keeps changing; the matching pop
    // gives the caller's module back.
    PushCurrentModule();
    for (struct defmodule *module = GetNextDefmodule(nullptr); module != nullptr;
         module = GetNextDefmodule(module)) {
        SetCurrentModule(module);
        int count;
        // Comparing with the class itself leaves out modules where the name leads to a different
        // class. The class must already be in its module for the lookup to find it.
        if (LocateImportedConstruct("defclass", home, name, &count, 1, nullptr) == cls)
            buffer[(size_t)module->index / 8] |= (unsigned char)(1u << (module->index % 8));
    }
    PopCurrentModule();
    cls->scopeMap = InternBitMap(buffer.data(), (unsigned short)buffer.size());
    cls->scopeMap->count++;
}

// Needs the packed slot array, as the accessors are made from its descriptors. Every handler the
// class has at this point is then marked as a system handler.
void CreateAccessorHandlers(DEFCLASS *cls)
{
    for (uint32_t i = 0; i < cls->ownSlotCount; i++) CreateSlotAccessors(&cls->ownSlots[i]);
    for (uint32_t i = 0; i < cls->handlerCount; i++) cls->handlerArray[i].systemHandler = 1;
}

// Puts the finished class in place. It has no way to fail, so ParseDefclass makes all its checks
// before calling it.
void InstallNewDefclass(DEFCLASS *cls)
{
    cls->hashBucket = (unsigned short)ClassNameBucket(cls->header.name);
    DEFCLASS *old = LookupDefclassInCurrentModule(ValueToString(cls->header.name));
    unsigned watchedInstances = 0;
    unsigned watchedSlots = 0;
    // The watch flags are read before the deletion, which takes the old class and its subclasses
    // away.
    if (old != nullptr) {
        watchedInstances = old->watchInstances;
        watchedSlots = old->watchSlots;
        DeleteDefclassWithSubclasses(old);
    }
    // The new class is hashed only after the old one has been looked up and deleted, so that the
    // two never share the name in the table.
    HashDefclass(cls);
    LinkAsSubclass(cls);
    InstallDefclassAtoms(cls, 1);
    AppendConstructToModule(&cls->header);
    BuildSlotTemplate(cls);
    BuildSlotIdMap(cls);
    AssignClassId(cls);
    if (cls->abstractClass) {
        cls->watchInstances = 0;
        cls->watchSlots = 0;
    } else {
        // Flags are combined, not replaced: a class that was watched stays watched after a
        // redefinition, and a flag the new class already has is kept. An abstract class is never
        // watched.
        cls->watchInstances |= watchedInstances;
        cls->watchSlots |= watchedSlots;
    }
    if (!GetMemoryConservation()) cls->header.prettyForm = DuplicatePrettyPrintText();
    BuildClassScopeMap(cls);
    CreateAccessorHandlers(cls);
}

// The parenthesised declarations after the is-a list, up to the closing
// parenthesis of the construct.
struct ClassBody {
    // Null when there are no slots and also after a failed slot, so success is told by the result
    // of ParseClassBody and not by this field.
    SLOT_LINK *slots = nullptr;
    // Tells a qualifier that was left out from one that chose 0, since only the former is taken
    // from a superclass.
    bool roleGiven = false;
    bool matchGiven = false;
    int abstractValue = 0;
    int reactiveValue = 0;
};

bool ParseClassBody(const char *logicalName, CLASS_LINK_ARRAY *precedence, ClassBody *body)
{
    struct scanToken token;
    for (;;) {
        ScanToken(logicalName, &token);
        if (token.type == RIGHT_PAREN) return true;
        if (token.type != LEFT_PAREN) {
            ReportSyntaxError("defclass");
            return false;
        }
        // The scanner has already added the "(", so it is removed and written again on a new line.
        UndoPrettyPrintAppend();
        PrettyPrintNewLine();
        AppendPrettyPrintText("(");
        ScanToken(logicalName, &token);
        if (token.type != SYMBOL) {
            ReportSyntaxError("defclass");
            return false;
        }
        const char *word = ValueToString(token.value);
        bool ok;
        if (std::strcmp(word, "role") == 0) {
            ok = ParseClassQualifier(logicalName, "role", "concrete", "abstract", &body->roleGiven,
                                     &body->abstractValue);
        } else if (std::strcmp(word, "pattern-match") == 0) {
            ok = ParseClassQualifier(logicalName, "pattern-match", "non-reactive", "reactive",
                                     &body->matchGiven, &body->reactiveValue);
        } else if ((std::strcmp(word, "slot") == 0) || (std::strcmp(word, "single-slot") == 0) ||
                   (std::strcmp(word, "multislot") == 0)) {
            bool multifield = std::strcmp(word, "multislot") == 0;
            // "slot" and "single-slot" both start as single-field, but plain "slot" leaves the
            // field count open, so a composite slot may take it from a superclass.
            bool countGiven = std::strcmp(word, "slot") != 0;
            body->slots = ParseClassSlot(logicalName, body->slots, precedence, multifield, countGiven);
            // After an error ParseClassSlot has freed the whole chain, earlier slots included; the
            // null stored here keeps ParseDefclass from freeing it twice.
            ok = body->slots != nullptr;
        } else if (std::strcmp(word, "message-handler") == 0) {
            ok = SkipHandlerDeclaration(logicalName);
        } else {
            ReportSyntaxError("defclass");
            ok = false;
        }
        if (!ok) return false;
    }
}

} // namespace

int DefclassParseInProgress(void) { return ParsesInProgress != 0; }

int ParseDefclass(const char *logicalName)
{
    SetPrettyPrintSaving(1);
    ClearPrettyPrintText();
    SetPrettyPrintIndent(3);
    AppendPrettyPrintText("(defclass ");
    if (BinaryImageLoaded()) {
        PrintBinaryLoadInEffectError("defclass");
        return 1;
    }
    struct scanToken token;
    SYMBOL_HN *name = ParseConstructHeading(logicalName, &token, "defclass", DefclassConstruct->find,
                                            nullptr, "#", 1, 1, 1);
    if (name == nullptr) return 1;
    // Noted after the heading and set again after the body, because user code run by a default may
    // switch modules, and the later lookup and installation use the current one.
    struct defmodule *module = QueryCurrentModule();
    DEFCLASS *old;
    if (!ValidateClassRedefinition(ValueToString(name), &old)) return 1;
    CLASS_LINK_ARRAY *superclasses = ParseSuperclasses(logicalName, &token, name);
    if (superclasses == nullptr) return 1;
    CLASS_LINK_ARRAY *precedence = ComputePrecedenceList(old, superclasses);
    if (precedence == nullptr) {
        FreeClassLinks(superclasses, 1);
        return 1;
    }

    ClassBody body;
    ParsesInProgress++;
    HoldSuperclasses(precedence, true);
    bool ok = ParseClassBody(logicalName, precedence, &body);
    HoldSuperclasses(precedence, false);
    ParsesInProgress--;
    SetCurrentModule(module);

    if (ok) {
        AppendPrettyPrintText("\n");
        // Entry 1 follows the class itself, so it is the nearest superclass. A class that says
        // reactive but gives no role under an abstract superclass becomes abstract here and is
        // refused below.
        DEFCLASS *first = precedence->classArray[1];
        if (!body.roleGiven) body.abstractValue = first->abstractClass;
        if (!body.matchGiven) body.reactiveValue = first->reactiveClass;
        if (body.abstractValue && body.reactiveValue) {
            WriteErrorHeader("CLASSPSR", 1, 0);
            WriteToLogicalName(LN_WERROR, "An abstract class cannot be reactive.\n");
            ok = false;
        }
    }
    if (ok) {
        // The defaults may have run user code that made the old class busy.
        DEFCLASS *current = LookupDefclassInCurrentModule(ValueToString(name));
        if ((current != nullptr) && !DefclassDeletable(current)) {
            ReportCannotRedefineInUse(ValueToString(name));
            ok = false;
        }
    }
    if (!ok) {
        FreeClassLinks(superclasses, 1);
        FreeClassLinks(precedence, 1);
        FreeSlotList(body.slots);
        return 1;
    }

    // No step from here on returns an error.
    DEFCLASS *cls = NewDefclass(name);
    cls->abstractClass = (unsigned)body.abstractValue;
    cls->reactiveClass = (unsigned)body.reactiveValue;
    cls->directSuperclassList = *superclasses;
    cls->precedenceList = *precedence;
    cls->precedenceList.classArray[0] = cls;
    // The class now holds the arrays of both lists, so only the two records that carried them are
    // freed.
    FreePoolRecord(classLinkArray, superclasses);
    FreePoolRecord(classLinkArray, precedence);
    if (body.slots != nullptr) PackClassSlots(cls, body.slots);
    InstallNewDefclass(cls);
    return 0;
}
