// The application class, the entry function, library start-up and clean-up,
// and the message loop.
#include "kvapp.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "kvdde.h"
#include "kvlibdata.h"
#include "kvlist.h"
#include "kvmsgbox.h"
#include "kvsyswin.h"
#include "kvutils.h"
#include "kvwindow.h"

// Constant-initialised: they hold null before any constructor of any file
// runs, so an application constructed during static initialisation finds
// them ready.
kvApp* kvTheApp = nullptr;
HINSTANCE kvInstance = 0;
HICON kvFrameIcon = 0;
HICON kvMDIParentFrameIcon = 0;
HICON kvMDIChildFrameIcon = 0;
HFONT kvDefaultFont = 0;
kvList* kvWindowHandleList = nullptr;

// ---- the application ----

kvGenericApp::kvGenericApp(int16_t) { kindId = kvKIND_APPLICATION; }

kvGenericWindow* kvGenericApp::OnInit() { return nullptr; }
int16_t kvGenericApp::OnExit() { return 0; }
bool kvGenericApp::HasTopFrame() { return false; }

kvApp::kvApp(int16_t languageCode) : kvGenericApp(languageCode) { kvTheApp = this; }

kvApp::~kvApp() {
  if (kvTheApp == this) kvTheApp = nullptr;
}

bool kvApp::HasTopFrame() { return topFrame != nullptr; }

int kvApp::IdleHook() {
  if (idleFunction) idleFunction(this);
  return 0;
}

bool kvApp::MessagePending() {
  IdleHook();
  MSG waiting;
  return PeekMessage(&waiting, 0, 0, 0, PM_NOREMOVE) != 0;
}

int kvApp::DispatchOne() {
  int result = StepMessage();
  if (result == 0) running = 0;
  return result;
}

int kvApp::StepMessage() {
  if (!GetMessage(&currentMessage, 0, 0, 0)) return 0;
  if (!PreTranslate(&currentMessage)) {
    TranslateMessage(&currentMessage);
    DispatchMessage(&currentMessage);
  }
  return 1;
}

bool kvApp::PreTranslate(MSG* message) {
  kvSysWindow* topSys = topFrame ? topFrame->GetSysWindow() : nullptr;
  for (HWND h = message->hwnd; h; h = GetParent(h)) {
    kvSysWindow* s = FindSysWindow(h);
    if (!s) continue;
    if (s->PreTranslate(message)) return true;
    if (s == topSys) return false;
  }
  if (topSys) return topSys->PreTranslate(message);
  return false;
}

int kvApp::RunMessageLoop() {
  running = 1;
  while (running) {
    MSG waiting;
    while (!PeekMessage(&waiting, 0, 0, 0, PM_NOREMOVE) && IdleHook()) {
    }
    if (!StepMessage()) running = 0;
  }
  return currentMessage.wParam;
}

int DrainMessages() {
  MSG waiting;
  while (kvTheApp && PeekMessage(&waiting, 0, 0, 0, PM_NOREMOVE) && waiting.message != WM_QUIT) {
    if (!kvTheApp->StepMessage()) break;
  }
  return 1;
}

[[noreturn]] void LibraryFatalExit() {
  if (kvTheApp) kvTheApp->OnExit();
  CleanUpLibrary();
  FatalAppExit(0, "Fatal error: exiting");
  // FatalAppExit does not come back; should it, the program still ends.
  std::abort();
}

// ---- start-up and clean-up ----

namespace {

void RegisterLibraryClass(const char* name, UINT style, HICON icon, HCURSOR cursor, HBRUSH brush) {
  WNDCLASS wc{};
  wc.style = style;
  wc.lpfnWndProc = KVWNDPROC;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 4;
  wc.hInstance = kvInstance;
  wc.hIcon = icon;
  wc.hCursor = cursor;
  wc.hbrBackground = brush;
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

}  // namespace

// A second start-up while the library runs does nothing: building the
// shared data again would orphan the first set, with the windows listed in
// the first window-handle list, and register every event class twice.
void InitialiseLibrary(HINSTANCE instance) {
  if (kvWindowHandleList) return;
  kvInstance = instance;
  InitialiseLibraryData();
  kvFrameIcon = LoadIcon(instance, "kvSTD_FRAME");
  kvMDIParentFrameIcon = LoadIcon(instance, "kvSTD_MDIPARENTFRAME");
  kvMDIChildFrameIcon = LoadIcon(instance, "kvSTD_MDICHILDFRAME");
  kvDefaultFont = CreateFont(16, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, PROOF_QUALITY, FF_SWISS | DEFAULT_PITCH, "Arial");
  HCURSOR arrow = LoadCursor(0, IDC_ARROW);
  UINT redraw = CS_HREDRAW | CS_VREDRAW;
  RegisterLibraryClass("kvFrameClass", redraw, kvFrameIcon, arrow, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  RegisterLibraryClass("kvMDIFrameClass", redraw, kvMDIParentFrameIcon, arrow, 0);
  RegisterLibraryClass("kvMDIChildFrameClass", redraw, kvMDIChildFrameIcon, arrow, 0);
  RegisterLibraryClass("kvPanelClass", redraw, 0, 0, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  RegisterLibraryClass("kvCanvasClass", CS_OWNDC | CS_DBLCLKS | redraw, 0, 0, 0);
  kvWindowHandleList = new kvList(kvKEY_INTEGER);
}

void CleanUpLibrary() {
  // DDE ends first: its conversations may still call their connections.
  StopDDE();
  CleanUpLibraryData();
  for (HICON* icon : {&kvFrameIcon, &kvMDIParentFrameIcon, &kvMDIChildFrameIcon}) {
    if (*icon) DestroyIcon(*icon);
    *icon = 0;
  }
  if (kvDefaultFont) DeleteObject(kvDefaultFont);
  kvDefaultFont = 0;
  // The system windows still listed are not deleted; they find the list
  // gone when they leave it.
  delete kvWindowHandleList;
  kvWindowHandleList = nullptr;
}

// ---- the entry function ----

namespace {

// The program's path and the words of the command line, split at blanks.
// The words point into a private copy of the command line, which is as long
// as the command line is.
struct Arguments {
  std::vector<char> line;
  std::vector<char*> words;
  char* path = nullptr;

  Arguments(HINSTANCE instance, const char* commandLine) {
    words.reserve(kvMAX_ARGUMENTS + 1);
    char module[4096] = {0};
    GetModuleFileName(instance, module, static_cast<int>(sizeof module));
    module[sizeof module - 1] = 0;
    path = DuplicateString(module);
    words.push_back(path);
    const char* text = commandLine ? commandLine : "";
    line.assign(text, text + std::strlen(text) + 1);
    char* rest = line.data();
    while (static_cast<int>(words.size()) < kvMAX_ARGUMENTS) {
      char* word = strtok_r(rest, " ", &rest);
      if (!word) break;
      words.push_back(word);
    }
    words.push_back(nullptr);
  }
  ~Arguments() { delete[] path; }
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;
};

}  // namespace

int PASCAL WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  kvInstance = instance;
  InitialiseLibrary(instance);
  Arguments arguments(instance, commandLine);

  if (!kvTheApp) {
    ShowMessageBox("Kovalt error: You have to define an instance of kvApp!\n", "Message", 0x201, nullptr, -1, -1);
    CleanUpLibrary();
    return 0;
  }

  kvApp* app = kvTheApp;
  app->argc = static_cast<int16_t>(arguments.words.size() - 1);
  app->argv = arguments.words.data();
  app->instance = instance;

  app->topFrame = app->OnInit();
  int result = 1;
  if (app->topFrame && app->topFrame->GetSysWindow()) {
    app->topFrame->Show(true);
    result = app->RunMessageLoop();
  }
  CleanUpLibrary();
  // The argument texts go with this function; an application still alive
  // keeps its count but no longer points at them.
  if (kvTheApp == app) app->argv = nullptr;
  return static_cast<int16_t>(result);
}
