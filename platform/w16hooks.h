// The hooks of the window system for programs and tests: start-up, reset,
// the input script, the state dump, display lists, screenshots, the call
// trace, the record of modal answers, and the presenter.
#ifndef W16_W16HOOKS_H
#define W16_W16HOOKS_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "commdlg.h"
#include "displaylist.h"
#include "windows.h"

// Exit codes of a run that the window system ends itself.
#define W16_EXIT_FATAL 84             // FatalAppExit
#define W16_EXIT_SCRIPT_ERROR 85      // a script line that cannot be carried out
#define W16_EXIT_SCRIPT_EXHAUSTED 86  // the program waits for input and the script has none left

typedef int(PASCAL* W16ENTRY)(HINSTANCE, HINSTANCE, LPSTR, int);

namespace w16 {

// The program start-up that our main runs: the command line is argv[1..]
// joined by single blanks; W16_SCRIPT names an input-script file, W16_DUMP a
// file that receives the state dump when the run ends, W16_TRACE a file that
// receives the call trace. The presenter is the X11 one when DISPLAY is set
// and no input script is given, the headless one otherwise; W16_PRESENTER
// ("x11" or "headless") chooses it outright. Returns the entry's exit code.
int Start(int argc, char** argv, W16ENTRY entry);

// Discards every window, object, message and script and starts afresh.
void Reset();
HINSTANCE Instance();

// The input script (one action a line; see script.cpp for the actions). Its
// actions are taken one at a time whenever GetMessage finds nothing to do.
bool LoadScript(const std::string& text, std::string* error = nullptr);
bool LoadScriptFile(const char* path, std::string* error = nullptr);
size_t ScriptRemaining();
// Carries out script actions up to the first one that gives the program
// something to do (input or posted messages); false when none is left. The
// headless presenter calls it when GetMessage would wait; a test can call it
// itself and then dispatch what it queued.
bool StepScript();

// The state dump: every window with its rectangles, styles, text, menu,
// scroll bars and display list, then the record of modal answers.
std::string DumpState();
bool WriteDump(const char* path);

// The display list of a window (null for a handle that is not a window).
const DisplayList* GetDisplayList(HWND hwnd);
void ClearDisplayList(HWND hwnd);

// The pixels of a top-level window, in window coordinates, with its frame,
// caption, menu bar and scroll bars drawn; 0xRRGGBB values.
bool WriteScreenshot(HWND hwnd, const char* path);
bool ComposeScreenshot(HWND hwnd, int* width, int* height, std::vector<uint32_t>* pixels);
uint32_t ScreenshotPixel(HWND hwnd, int x, int y);

// The call trace of USER and GDI calls.
void SetTrace(bool enable, FILE* file = nullptr);
std::vector<std::string> TakeTrace();

// The record of the thin calls: message boxes with the answer given, program
// starts, help requests, beeps, cursor changes, fatal exits.
std::vector<std::string> TakeEvents();
void RecordEvent(const std::string& line);

// How a modal question was answered.
enum class Answer { Given, Cancelled, NoAnswer };

// The presenter shows top-level windows and feeds input into the queue. The
// headless presenter (the default) shows nothing and takes its input from
// the input script.
class Presenter {
public:
    virtual ~Presenter() = default;
    // GetMessage found nothing to do: queue input or end the run.
    virtual void WaitForInput() = 0;
    // PeekMessage found nothing to do: show what changed and take the input
    // that waits, without waiting.
    virtual void Poll() {}
    // A top-level window was shown, hidden, moved, resized or drawn on.
    virtual void WindowChanged(HWND) {}
    // The modal questions the input script gave no answer to. These take
    // the defaults, as a headless run does: a message box's default button,
    // a cancelled file dialog, a confirmed print dialog (pages in the
    // default folder), a dismissed pop-up menu. A presenter with a user
    // asks the user instead.
    virtual int AskMessageBox(HWND owner, const char* text, const char* caption, UINT style);
    virtual Answer AskFile(OPENFILENAME* ofn, bool save, std::string* path);
    virtual Answer AskPrint(PRINTDLG* pd, std::string* folder);
    // A pop-up menu being tracked (TrackPopupMenu): browse it and post the
    // command chosen, or dismiss it.
    virtual void TrackPopup(HMENU menu, int x, int y, HWND owner);
    // Shows every change now.
    virtual void Sync() {}
};

// A presenter with a user: the questions become our own windows that the
// user answers (a message box, the file and print dialogs, a pop-up menu),
// each run by a nested message loop. The input script can still answer them
// with clicks and keys.
class UserPresenter : public Presenter {
public:
    int AskMessageBox(HWND owner, const char* text, const char* caption, UINT style) override;
    Answer AskFile(OPENFILENAME* ofn, bool save, std::string* path) override;
    Answer AskPrint(PRINTDLG* pd, std::string* folder) override;
    void TrackPopup(HMENU menu, int x, int y, HWND owner) override;
};

// The presenter that shows the windows on an X display (null when the
// display cannot be opened or the layer was built without X11), and what
// it shows tests: the display and the X window of a top-level window.
std::unique_ptr<Presenter> MakeX11Presenter(const char* display = nullptr);
class X11View {
public:
    virtual ~X11View() = default;
    virtual void* XDisplay() = 0;                // the Display*
    virtual unsigned long XWindowOf(HWND) = 0;  // 0 while not shown
};
void SetPresenter(std::unique_ptr<Presenter> presenter);
Presenter& CurrentPresenter();

// Feeding input into the core (used by presenters and tests): screen
// coordinates, button 0 left, 1 right, 2 middle.
void InjectMouseMove(int x, int y);
void InjectButton(int button, bool down, int x, int y);
void InjectKey(int vk, bool down);
void InjectChar(int ch);

}  // namespace w16

#endif
