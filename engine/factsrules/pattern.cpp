// pattern.cpp: the reserved words of the pattern parsers, newest first.
#include "pattern.h"

#include <cstring>

#include "memalloc.h"
#include "prntutil.h"
#include "router.h"

namespace {

struct reservedWord {
    const char *word;
    const char *constructKind;
    struct reservedWord *next;
};

struct reservedWord *ReservedWords = nullptr;

} // namespace

void ReservePatternKeyword(const char *word, const char *constructKind)
{
    struct reservedWord *entry = NewPoolRecord(reservedWord);
    entry->word = word;
    entry->constructKind = constructKind;
    entry->next = ReservedWords;
    ReservedWords = entry;
}

int IsReservedPatternKeyword(const char *word, const char *constructKind)
{
    for (struct reservedWord *entry = ReservedWords; entry != nullptr; entry = entry->next) {
        if (std::strcmp(entry->word, word) != 0) continue;
        if ((entry->constructKind == nullptr) || (constructKind == nullptr)) return 1;
        return std::strcmp(entry->constructKind, constructKind) != 0;
    }
    return 0;
}

void ReportReservedPatternKeyword(const char *word, const char *usage)
{
    WriteErrorHeader("PATTERN", 1, 1);
    WriteToLogicalName(LN_WERROR, "The symbol ");
    WriteToLogicalName(LN_WERROR, word);
    WriteToLogicalName(LN_WERROR, " has special meaning\n");
    WriteToLogicalName(LN_WERROR, "and may not be used as ");
    WriteToLogicalName(LN_WERROR, usage);
    WriteToLogicalName(LN_WERROR, ".\n");
}
