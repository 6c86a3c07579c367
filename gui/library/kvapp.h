// The application class, the program's entry function, the library's
// start-up and clean-up, and the message loop with its idle hook and
// pre-translation chain.
//
// A program defines one object of a class derived from kvApp; its
// constructor makes it the library's application (the last one constructed
// is the application). The application pointer and the library's other
// globals are plain pointers that hold null before any code runs, so the
// application may be constructed during static initialisation in any file.
#pragma once

#include <cstdint>

#include "kvroot.h"
#include "windows.h"

class kvGenericWindow;
class kvList;
class kvApp;

typedef void (*kvIdleFunction)(kvApp* app);

class kvGenericApp : public kvRootObject {
 public:
  explicit kvGenericApp(int16_t languageCode);
  kvGenericApp(const kvGenericApp&) = delete;
  kvGenericApp& operator=(const kvGenericApp&) = delete;

  // The program's start hook: returns the top frame, or null.
  virtual kvGenericWindow* OnInit();
  virtual int16_t OnExit();
  virtual int RunMessageLoop() = 0;
  virtual bool HasTopFrame();
  virtual bool MessagePending() = 0;
  virtual int DispatchOne() = 0;

  // Set from OnInit's result; the top frame's destructor clears it.
  kvGenericWindow* topFrame = nullptr;
};

class kvApp : public kvGenericApp {
 public:
  explicit kvApp(int16_t languageCode);
  // An application that goes stops being the library's application.
  ~kvApp() override;

  // Runs until the quit message; returns its exit code.
  int RunMessageLoop() override;
  bool HasTopFrame() override;
  bool MessagePending() override;
  int DispatchOne() override;
  // Takes one message (waiting for it); 0 for the quit message, else 1.
  virtual int StepMessage();
  // True when a window of the message's chain consumed it.
  virtual bool PreTranslate(MSG* message);
  // Calls the idle function when one is set; always 0.
  virtual int IdleHook();

  int16_t argc = 0;
  char** argv = nullptr;
  kvIdleFunction idleFunction = nullptr;
  HINSTANCE instance = 0;
  MSG currentMessage{};
  int16_t running = 0;
};

// The library's application, or null when the program defines none.
extern kvApp* kvTheApp;
// The program's instance handle, also given to every window the library
// creates.
extern HINSTANCE kvInstance;
// The standard frame icons (null: the resources hold none of them).
extern HICON kvFrameIcon;
extern HICON kvMDIParentFrameIcon;
extern HICON kvMDIChildFrameIcon;
// The font panels and items use where they have none of their own.
extern HFONT kvDefaultFont;
// Maps each library window's handle to its system window.
extern kvList* kvWindowHandleList;

// The command line holds at most this many arguments, the program's path
// included; further words are dropped.
constexpr int kvMAX_ARGUMENTS = 50;

void InitialiseLibrary(HINSTANCE instance);
void CleanUpLibrary();

// Processes the messages already waiting, never waits, and leaves the quit
// message for the main loop; returns 1.
int DrainMessages();

// The library's last resort: the application's OnExit, clean-up, and the end
// of the program.
[[noreturn]] void LibraryFatalExit();
