// The call trace, kept in memory and optionally written to a file.
#include "trace.h"

#include <cstdio>
#include <vector>

#include "w16hooks.h"
#include "wintern.h"

namespace w16 {

namespace {
// Records calls as text lines while tracing is on and no system procedure is running. TraceScope
// keeps the quiet count around each window procedure, traceEnabled reads it, and traceCall formats
// and stores a line without testing it.
bool on = false;
int quiet = 0;  // system procedures running since the last program procedure
FILE* out = nullptr;
std::vector<std::string>* lines = nullptr;
}

// Quotes and escapes the string so that it stays on one trace line: a"b becomes "a\"b". Null reads
// as "".
TraceArg::TraceArg(const char* s) {
    text.assign(1, '"');
    for (const char* p = s ? s : ""; *p; ++p) {
        if (*p == '"' || *p == '\\') text += '\\';
        if (*p == '\n') {
            text += "\\n";
            continue;
        }
        text += *p;
    }
    text += '"';
}

bool traceEnabled() { return on && quiet == 0; }

// A program procedure called from inside system ones resets the count to 0, so its calls are
// traced; the destructor restores the outer count, say 2.
TraceScope::TraceScope(bool systemProcedure) : saved_(quiet) { quiet = systemProcedure ? quiet + 1 : 0; }
TraceScope::~TraceScope() { quiet = saved_; }

void traceCall(const char* name, std::initializer_list<TraceArg> args) {
    std::string s = name;
    s += '(';
    bool first = true;
    for (const TraceArg& a : args) {
        if (!first) s += ", ";
        s += a.text;
        first = false;
    }
    s += ')';
    if (!lines) lines = new std::vector<std::string>();
    lines->push_back(s);
    if (out) {
        std::fputs(s.c_str(), out);
        std::fputc('\n', out);
        // Flushed per line, so the file is current even if the program then crashes.
        std::fflush(out);
    }
}

void resetTrace() {
    on = false;
    quiet = 0;
    delete lines;
    lines = nullptr;
}

void SetTrace(bool enable, FILE* file) {
    on = enable;
    out = file;
}

std::vector<std::string> TakeTrace() {
    std::vector<std::string> r;
    // The swap empties the stored list, so the next call returns just newer lines.
    if (lines) r.swap(*lines);
    return r;
}

}  // namespace w16
