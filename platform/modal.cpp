// The modal questions asked of a user, built from our own windows: the
// message box and the print dialog (the file dialog is in filedlg). Each is
// a dialog window with static texts, fields and push buttons, run by a
// nested message loop while its owner's top-level window is disabled.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>

#include "ctlintern.h"
#include "modalintern.h"
#include "w16hooks.h"

namespace w16 {

namespace {

// Asks a question by creating a hidden dialog window, filling it with controls and blocking in a
// nested message loop until an answer is in. This map takes each dialog's messages to the handler
// its caller supplied. Handlers write the answer and a done flag straight into the asking
// function's locals, and runModal watches that flag. Controls, default button and focus are
// therefore set up first and runModal comes last, since the dialog is gone when it returns.
std::map<HWND, DialogHandler>* handlers = nullptr;

BOOL CALLBACK modalDialogProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (!handlers) return FALSE;
    auto it = handlers->find(h);
    if (it == handlers->end()) return FALSE;
    // Ending the dialog erases its map entry from a nested call, so without the copy the function
    // object would be destroyed while still running.
    DialogHandler handler = it->second;  // the handler may end the dialog
    BOOL r = handler(h, msg, wp, lp);
    // Erased by key, as the iterator may have gone stale while the handler ran.
    if (msg == WM_NCDESTROY && handlers) handlers->erase(h);
    return r;
}

}  // namespace

HWND createModalDialog(HWND owner, const char* title, int clientW, int clientH, DialogHandler handler) {
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    DWORD ex = WS_EX_DLGMODALFRAME;
    int w = clientW + 2 * kThickFrame, h = clientH + 2 * kThickFrame + kCaption;
    // Centred on the owner's window, or on the screen.
    RECT ref{0, 0, kScreenW, kScreenH};
    if (HWND top = topLevelOf(owner)) GetWindowRect(top, &ref);
    // Half the spare width goes on each side: an owner from 100 to 500 and a dialog 200 wide give
    // 100 + (400 - 200) / 2 = 200. The inner max keeps the upper bound from falling below 0, which
    // std::clamp requires; a dialog wider than the screen starts at 0.
    int x = std::clamp(static_cast<int>(ref.left + (ref.right - ref.left - w) / 2), 0, std::max(0, kScreenW - w));
    int y = std::clamp(static_cast<int>(ref.top + (ref.bottom - ref.top - h) / 2), 0, std::max(0, kScreenH - h));
    HWND dlg = createDialogWindow(ex, title, style, x, y, w, h, owner, modalDialogProc);
    if (!dlg) return 0;
    // The handler is registered only after creation, so messages sent while the window is being
    // created get FALSE from modalDialogProc and do not reach it.
    if (!handlers) handlers = new std::map<HWND, DialogHandler>();
    (*handlers)[dlg] = std::move(handler);
    return dlg;
}

HWND addControl(HWND dlg, const char* cls, const char* text, DWORD style, int id, int x, int y, int w, int h) {
    return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, dlg, static_cast<HMENU>(id), 0,
                          nullptr);
}

// The loop also ends when the dialog is destroyed or the program is quitting, so callers must cope
// with a return where done was never set.
void runModal(HWND dlg, HWND owner, const bool& done) {
    HWND top = topLevelOf(owner);
    // Remembers whether this call did the disabling: an owner that was already disabled must stay
    // so afterwards.
    bool disabled = top && IsWindowEnabled(top);
    if (disabled) EnableWindow(top, FALSE);
    ShowWindow(dlg, SW_SHOW);
    MSG m;
    while (!done && IsWindow(dlg)) {
        // Zero means WM_QUIT, which is posted again so that the loop outside this one ends too.
        if (!GetMessage(&m, 0, 0, 0)) {
            PostQuitMessage(m.wParam);
            break;
        }
        if (!IsDialogMessage(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    // The owner is enabled before the dialog goes, so that it can take the activation back. A
    // dispatched message may have destroyed it, hence the check.
    if (disabled && IsWindow(top)) EnableWindow(top, TRUE);
    if (IsWindow(dlg)) DestroyWindow(dlg);
}

// The buffer has one byte more than the text for the terminating zero, which the last resize cuts
// off.
std::string fieldText(HWND field) {
    int n = GetWindowTextLength(field);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    GetWindowText(field, s.data(), n + 1);
    s.resize(static_cast<size_t>(n));
    return s;
}

namespace {

constexpr int kButtonW = 72, kButtonH = 24, kGap = 8, kMargin = 16;

struct BoxButton {
    int id;
    const char* label;
};

// The order is both the order on screen and the index that the style's default-button bits select.
// A type without a case gets OK alone, so the list is never empty.
std::vector<BoxButton> buttonsOf(UINT style) {
    switch (style & MB_TYPEMASK) {
        case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
        case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
        case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
        case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
        default: return {{IDOK, "OK"}};
    }
}

// Empty lines are kept, and empty text gives one empty line, so the result has at least one entry.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) return lines;
        start = nl + 1;
    }
}

}  // namespace

int showMessageBox(HWND owner, const char* text, const char* caption, UINT style) {
    std::vector<BoxButton> buttons = buttonsOf(style);
    std::vector<std::string> lines = linesOf(text ? text : "");
    size_t longest = 0;
    for (const std::string& l : lines) longest = std::max(longest, l.size());
    int textW = static_cast<int>(longest) * 8, textH = static_cast<int>(lines.size()) * 16;
    int rowW = static_cast<int>(buttons.size()) * (kButtonW + kGap) - kGap;
    // Two lines, the longest of 30 characters, and two buttons: the text is 240 by 32 and the row
    // 2 * 80 - 8 = 152, so w is max(272, 184, 160) = 272 and h is 16 + 32 + 16 + 24 + 12 = 100.
    int w = std::max({textW + 2 * kMargin, rowW + 2 * kMargin, 160});
    int h = kMargin + textH + kMargin + kButtonH + 12;
    bool done = false;
    int answer = 0;
    bool cancellable = false;
    for (const BoxButton& b : buttons) cancellable = cancellable || b.id == IDCANCEL;
    bool onlyOk = buttons.size() == 1;
    HWND dlg = createModalDialog(owner, caption ? caption : "Error", w, h, [&](HWND, UINT msg, WPARAM wp, LPARAM) -> BOOL {
        if (msg != WM_COMMAND) return FALSE;
        int id = wp;
        // Escape and the close box give Cancel, or OK in a box with OK alone.
        if (id == IDCANCEL && !cancellable) {
            // A box with several buttons but no Cancel, such as Yes/No, swallows the request and
            // stays open.
            if (!onlyOk) return TRUE;
            id = IDOK;
        }
        for (const BoxButton& b : buttons)
            if (b.id == id) {
                answer = id;
                done = true;
            }
        return TRUE;
    });
    if (!dlg) return 0;
    for (size_t i = 0; i < lines.size(); ++i)
        addControl(dlg, "STATIC", lines[i].c_str(), SS_NOPREFIX, -1, kMargin, kMargin + static_cast<int>(i) * 16, textW, 16);
    // The second-button style bit, 0x100, shifts down to index 1. The min keeps the index inside
    // the row when the style names a button the box lacks.
    int def = std::min<int>(static_cast<int>((style & MB_DEFMASK) >> 8), static_cast<int>(buttons.size()) - 1);
    int x = (w - rowW) / 2, y = kMargin + textH + kMargin;
    HWND focus = 0;
    for (size_t i = 0; i < buttons.size(); ++i) {
        HWND b = addControl(dlg, "BUTTON", buttons[i].label, WS_TABSTOP | (static_cast<int>(i) == def ? BS_DEFPUSHBUTTON : 0),
                            buttons[i].id, x + static_cast<int>(i) * (kButtonW + kGap), y, kButtonW, kButtonH);
        if (static_cast<int>(i) == def) focus = b;
    }
    SendMessage(dlg, DM_SETDEFID, static_cast<WPARAM>(buttons[static_cast<size_t>(def)].id), 0);
    ShowWindow(dlg, SW_SHOW);
    SetFocus(focus);
    runModal(dlg, owner, done);
    // No answer means the loop ended without a button, for instance on WM_QUIT.
    return answer ? answer : defaultMessageBoxAnswer(style);
}

std::string defaultPrintFolder() {
    const char* dir = std::getenv("W16_PRINT_DIR");
    // A variable that is set but empty counts as unset.
    if (dir && *dir) return dir;
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? cwd : ".";
}

Answer showPrintDialog(PRINTDLG* pd, std::string* folder) {
    enum { kFolder = 100 };
    bool done = false, ok = false;
    HWND field = 0;
    HWND dlg = createModalDialog(pd ? pd->hwndOwner : 0, "Print", 360, 112, [&](HWND, UINT msg, WPARAM wp, LPARAM) -> BOOL {
        if (msg != WM_COMMAND || (wp != IDOK && wp != IDCANCEL)) return FALSE;
        // The text is read here because the field is destroyed with the dialog before runModal
        // returns. On Cancel, *folder is left untouched.
        if (wp == IDOK) *folder = fieldText(field);
        ok = wp == IDOK;
        done = true;
        return TRUE;
    });
    if (!dlg) return Answer::Cancelled;
    addControl(dlg, "STATIC", "Printer: each page as a PNG file", 0, -1, kMargin, 12, 328, 16);
    addControl(dlg, "STATIC", "&Folder:", 0, -1, kMargin, 40, 64, 16);
    field = addControl(dlg, "EDIT", defaultPrintFolder().c_str(), WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kFolder,
                       84, 36, 260, 24);
    addControl(dlg, "BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 192, 76, kButtonW, kButtonH);
    addControl(dlg, "BUTTON", "Cancel", WS_TABSTOP, IDCANCEL, 272, 76, kButtonW, kButtonH);
    SendMessage(dlg, DM_SETDEFID, IDOK, 0);
    ShowWindow(dlg, SW_SHOW);
    SetFocus(field);
    runModal(dlg, pd ? pd->hwndOwner : 0, done);
    return ok ? Answer::Given : Answer::Cancelled;
}

int UserPresenter::AskMessageBox(HWND owner, const char* text, const char* caption, UINT style) {
    return showMessageBox(owner, text, caption, style);
}

Answer UserPresenter::AskFile(OPENFILENAME* ofn, bool save, std::string* path) { return showFileDialog(ofn, save, path); }

Answer UserPresenter::AskPrint(PRINTDLG* pd, std::string* folder) { return showPrintDialog(pd, folder); }

void UserPresenter::TrackPopup(HMENU menu, int x, int y, HWND owner) { trackPopupMenu(menu, x, y, owner); }

}  // namespace w16
