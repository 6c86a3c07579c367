// Message boxes, beeps, help requests and formatting: recorded, with the
// answers of message boxes taken from the input script (or, with a display,
// from the user).
#include <sys/stat.h>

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
    int answer = 0;
    if (!scriptedMessageBoxAnswer(&answer)) answer = CurrentPresenter().AskMessageBox(owner, text, caption, style);
    RecordEvent(std::string("MessageBox \"") + (caption ? caption : "") + "\" \"" + (text ? text : "") +
                "\" -> " + std::to_string(answer));
    return answer;
}

void WINAPI MessageBeep(UINT type) {
    W16_TRACE("MessageBeep", type);
    RecordEvent("MessageBeep " + std::to_string(static_cast<int16_t>(type)));
}

// The keyword commands carry a pointer to the keyword; the record shows
// its text.
BOOL WINAPI WinHelp(HWND hwnd, LPCSTR file, UINT command, ULONG_PTR data) {
    bool keyword = command == HELP_KEY || command == HELP_PARTIALKEY;
    const char* key = keyword && data ? reinterpret_cast<const char*>(data) : "";
    std::string shown = keyword ? std::string(1, '"').append(key).append(1, '"') : std::to_string(data);
    if (keyword) W16_TRACE("WinHelp", hwnd, file ? file : "", command, key);
    else W16_TRACE("WinHelp", hwnd, file ? file : "", command, data);
    std::string name = file ? file : "";
    RecordEvent("WinHelp \"" + name + "\" " + std::to_string(command) + " " + shown);
    if (command == HELP_QUIT) return TRUE;
    // There is no help viewer here: a file that does not exist is reported
    // as the help program would report it.
    struct stat st;
    if (name.empty() || stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::string text = "Cannot find the help file " + name + ".";
        MessageBox(hwnd, text.c_str(), "Help", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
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
