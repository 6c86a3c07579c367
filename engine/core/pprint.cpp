// pprint.cpp: the pretty-print buffer: appends while saving is on, growth in
// steps of 512 bytes (of half its size once that is more), indented newlines
// and a two-level take-back.
#include "pprint.h"

#include <cstring>
#include <string>

#include "memalloc.h"
#include "utility.h"

// Gathers text in one growing, zero-terminated pool block, described by a single record. Appends
// note the two previous lengths so that up to two can be taken back; with saving off, appends and
// take-backs do nothing. Setting the buffer aside moves the whole record out until it is restored.
struct prettyPrintBuffer {
    int saving = 0;
    int indentation = 0;
    char *text = nullptr;
    size_t length = 0;
    size_t size = 0;
    size_t backup1 = 0;
    size_t backup2 = 0;
};

namespace {

constexpr size_t GROWTH_STEP = 512;

prettyPrintBuffer Buffer;

} // namespace

void SetPrettyPrintSaving(int on) { Buffer.saving = on; }

int GetPrettyPrintSaving(void) { return Buffer.saving; }

// The buffer has no size limit: a construct's text is never cut short.
void AppendPrettyPrintText(const char *text)
{
    if (!Buffer.saving) return;
    size_t textLength = std::strlen(text);
    size_t needed = Buffer.length + textLength + 1;
    if (needed >= Buffer.size) {
        size_t newSize = GrownBufferSize(Buffer.size, GROWTH_STEP);
        // One growth step may be too small: if it gives 512 bytes, a first text of 2000 characters
        // still needs 2001.
        if (newSize < needed) newSize = needed;
        char *grown = (char *)ResizePoolBlock(Buffer.text, Buffer.size, newSize);
        if (grown == nullptr) return;
        if (Buffer.text == nullptr) grown[0] = '\0';
        Buffer.text = grown;
        Buffer.size = newSize;
    }
    // The lengths shift before the new text counts: appends of 3 and then 2 characters leave
    // length 5, backup1 3 and backup2 0.
    Buffer.backup2 = Buffer.backup1;
    Buffer.backup1 = Buffer.length;
    std::memcpy(Buffer.text + Buffer.length, text, textLength + 1);
    Buffer.length += textLength;
}

// backup2 stays as it is, so a third take-back in a row removes nothing more.
void UndoPrettyPrintAppend(void)
{
    if ((!Buffer.saving) || (Buffer.text == nullptr)) return;
    Buffer.length = Buffer.backup1;
    Buffer.backup1 = Buffer.backup2;
    Buffer.text[Buffer.length] = '\0';
}

int ClearPrettyPrintText(void)
{
    if (Buffer.text == nullptr) return 0;
    Buffer.text[0] = '\0';
    Buffer.length = 0;
    Buffer.backup1 = 0;
    Buffer.backup2 = 0;
    return 1;
}

void DiscardPrettyPrintBuffer(void)
{
    if (Buffer.text != nullptr) ReturnPoolBlockLong(Buffer.text, Buffer.size);
    Buffer.text = nullptr;
    Buffer.length = 0;
    Buffer.size = 0;
    Buffer.backup1 = 0;
    Buffer.backup2 = 0;
}

char *DuplicatePrettyPrintText(void)
{
    if (Buffer.text == nullptr) return nullptr;
    char *copy = (char *)GetPoolBlockLong(Buffer.length + 1);
    if (copy != nullptr) std::memcpy(copy, Buffer.text, Buffer.length + 1);
    return copy;
}

const char *GetPrettyPrintText(void) { return Buffer.text; }

void PrettyPrintNewLine(void)
{
    // Newline and indentation go in as one append, so one take-back removes both.
    std::string line = "\n";
    if (Buffer.indentation > 0) line.append((size_t)Buffer.indentation, ' ');
    AppendPrettyPrintText(line.c_str());
}

void RaisePrettyPrintIndent(int amount) { Buffer.indentation += amount; }
void LowerPrettyPrintIndent(int amount) { Buffer.indentation -= amount; }
void SetPrettyPrintIndent(int amount) { Buffer.indentation = amount; }

struct prettyPrintBuffer *SetPrettyPrintBufferAside(void)
{
    auto *saved = static_cast<prettyPrintBuffer *>(GetPoolBlock(sizeof(prettyPrintBuffer)));
    *saved = Buffer;
    // The saved record owns the text block now, so the pointer is dropped without returning the
    // block.
    Buffer = prettyPrintBuffer{};
    return saved;
}

void RestorePrettyPrintBuffer(struct prettyPrintBuffer *saved)
{
    // The inner block must go back before the record pointing to it is overwritten.
    DiscardPrettyPrintBuffer();
    Buffer = *saved;
    ReturnPoolBlock(saved, sizeof(prettyPrintBuffer));
}
