// The window records shared by the USER modules: classes, windows, the tree
// and z-order, the non-client model, and the calls the modules make on each
// other.
#ifndef W16_WINTERN_H
#define W16_WINTERN_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "displaylist.h"
#include "handles.h"
#include "w16hooks.h"
#include "windows.h"

namespace w16 {

// Module start-up and reset, in the order ensureInit and W16Reset use.
void initKernel();
void initGdi();
void initUser();
void resetKernel();
void resetGdi();
void resetUser();
void resetMenus();
void resetQueue();
void resetInput();
void resetScript();
void resetResources();
void resetTrace();
void resetDde();
void resetPrinting();

// Fixed screen and non-client metrics.
constexpr int kScreenW = 640;
constexpr int kScreenH = 480;
constexpr int kCaption = 20;
constexpr int kThickFrame = 4;
constexpr int kBorder = 1;
constexpr int kMenuBar = 20;
constexpr int kScrollBar = 16;
constexpr int kIconSize = 32;

struct Window;

struct WndClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE inst = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH brush = 0;
    std::string menuName;
    bool system = false;
    bool quiet = false;  // its procedure's calls are not traced
    std::vector<uint8_t> extra;
    // Behaviour a system class adds to every window of it (all optional).
    // Hit-testing passes through the window (group boxes, static texts).
    bool (*transparent)(const Window*) = nullptr;
    // The window does not hide the siblings beneath it when they draw.
    bool (*overlays)(const Window*) = nullptr;
    // The size a window of the class takes when asked for width x height.
    void (*adjustSize)(Window*, int* width, int* height) = nullptr;
    // The control's state as lines of the state dump.
    std::string (*dumpState)(const Window*, const std::string& indent) = nullptr;
    // A child of a window of the class is being freed.
    void (*childGone)(HWND parent, HWND child) = nullptr;
};

struct ScrollBar {
    int min = 0;
    int max = 0;
    int pos = 0;
    bool shown = true;
    bool tracking = false;  // the user drags the thumb: it is drawn at trackPos
    int trackPos = 0;
};

struct Surface;

struct Window {
    HWND h = 0;
    WndClass* cls = nullptr;
    WNDPROC proc = nullptr;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = 0;  // child windows only
    HWND owner = 0;   // top-level windows only
    std::vector<HWND> children;  // front of the z-order first
    RECT rect{};      // parent's client coordinates, or the screen for top-level windows
    RECT restore{};   // the rectangle before minimizing or maximizing
    WORD id = 0;
    HMENU menu = 0;
    HINSTANCE inst = 0;
    std::vector<uint8_t> extra;
    std::map<int, intptr_t> slots;
    bool hasUpdate = false;
    unsigned paints = 0;  // BeginPaint calls so far
    bool erase = false;
    RECT update{};    // client coordinates
    ScrollBar bars[2];
    HDC ownDC = 0;
    bool acceptFiles = false;
    bool destroying = false;
    // Dialog windows made from a template.
    DLGPROC dlgProc = nullptr;
    bool dialog = false;
    int defId = 0;
    HFONT dlgFont = 0;
    HFONT templateFont = 0;  // the template's font, made for this dialog
    HWND focusSave = 0;      // the control within the dialog that had the focus last
    // Control-class state kept by the class procedures.
    std::shared_ptr<void> control;
    DisplayList list;
    std::unique_ptr<Surface> surface;  // top-level windows only
};

Window* win(HWND h);
// A window drawn over its parent and siblings without hiding them (a group box).
inline bool isOverlay(const Window* w) { return w->cls->overlays && w->cls->overlays(w); }
WndClass* findClass(const char* name, HINSTANCE inst);
bool isChildStyle(const Window* w);
HWND topLevelOf(HWND h);
std::vector<HWND>& topLevels();

// Non-client insets of a window: client rectangle = window rectangle less these.
struct Insets {
    int left = 0, top = 0, right = 0, bottom = 0;
};
Insets insetsOf(const Window* w);
int clientWidth(const Window* w);
int clientHeight(const Window* w);
// The rectangle a window takes when maximized: its parent's client area
// (the screen for a top-level window), its frame outside.
RECT maximizedRectOf(Window* w);
POINT windowOriginOnScreen(const Window* w);
POINT clientOriginOnScreen(const Window* w);
bool isVisibleOnScreen(const Window* w);  // the window and all its ancestors visible
bool isEnabledForInput(const Window* w);  // the window and all its ancestors enabled
bool shownAndEnabled(HWND h);                // the window's own visible and enabled bits

// Messages.
LRESULT sendMsg(HWND h, UINT msg, WPARAM wp, LPARAM lp);
void postMsg(HWND h, UINT msg, WPARAM wp, LPARAM lp);
void windowGone(HWND h);  // drops queued messages, focus, capture and activation of a window

// Painting.
void invalidateWindow(Window* w, const RECT* clientRect, bool erase);
void invalidateScreenArea(HWND parent, const RECT& rectInParentClient);
bool needsPaint(HWND* out);

// Focus and activation state, kept by the window module.
HWND focusWindow();
HWND activeWindow();
HWND captureWindow();
void activateWindow(HWND h, int state, bool takeFocus = true);
void activateNextAfter(HWND gone);

// Menu geometry and dumping.
bool menuExists(HMENU m);
void menusOfWindowGone(HWND h);

// The program's instance handle.
HINSTANCE programInstance();

// Ends the run at once with an exit code, after the message on stderr and
// the state dump when one was asked for.
[[noreturn]] void endRun(int code, const std::string& message);
const std::vector<std::string>& eventsSoFar();

// The answers the input script gives to modal calls: given, cancelled, or
// none scripted (then a headless run takes the default and a display asks
// the user).
using ScriptAnswer = Answer;
bool scriptedMessageBoxAnswer(int* answer);
int defaultMessageBoxAnswer(UINT style);
ScriptAnswer takeFileAnswer(std::string* path);
ScriptAnswer takePrintAnswer(std::string* folder);  // "" for the default folder
void resetDrops();

// Virtual time in milliseconds, advanced by injected input.
DWORD nowMs();
void advanceClock(DWORD ms);

}  // namespace w16

#endif
