// Message boxes, beeps, help requests and formatting: recorded, with the
// answers of message boxes taken from the input script.
#include <cstdarg>
#include <cstdio>

#include "shellapi.h"
#include "trace.h"
#include "w16hooks.h"
#include "wintern.h"

using namespace w16;

extern "C" {

int WINAPI MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    W16_TRACE("MessageBox", owner, text ? text : "", caption ? caption : "", style);
    int answer = takeMessageBoxAnswer(style);
    RecordEvent(std::string("MessageBox \"") + (caption ? caption : "") + "\" \"" + (text ? text : "") +
                "\" -> " + std::to_string(answer));
    return answer;
}

void WINAPI MessageBeep(UINT type) {
    W16_TRACE("MessageBeep", type);
    RecordEvent("MessageBeep " + std::to_string(static_cast<int16_t>(type)));
}

BOOL WINAPI WinHelp(HWND hwnd, LPCSTR file, UINT command, DWORD data) {
    W16_TRACE("WinHelp", hwnd, file ? file : "", command, data);
    RecordEvent(std::string("WinHelp \"") + (file ? file : "") + "\" " + std::to_string(command) +
                " " + std::to_string(data));
    return TRUE;
}

int WINAPI wvsprintf(LPSTR buf, LPCSTR format, va_list args) {
    if (!buf || !format) return 0;
    int n = std::vsnprintf(buf, 1024, format, args);
    return n < 0 ? 0 : (n > 1023 ? 1023 : n);
}

int wsprintf(LPSTR buf, LPCSTR format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = wvsprintf(buf, format, ap);
    va_end(ap);
    return n;
}

}  // extern "C"
