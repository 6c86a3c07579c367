// Test helpers for windows, frames and menus: a message pump for scripted
// input, an application for the code that drains messages, a child window
// that notes its events, and a frame that notes its menu commands.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kvchildwin.h"
#include "kvevent.h"
#include "kvframe.h"
#include "kvgdi.h"
#include "kvmenu.h"
#include "kvtest.h"

// Carries out the input script and dispatches what it queues until both
// are used up; never waits.
inline void RunInput(kvApp* app = nullptr) {
  for (int guard = 0; guard < 100000; guard++) {
    MSG m;
    if (PeekMessage(&m, 0, 0, 0, PM_NOREMOVE)) {
      if (m.message == WM_QUIT) return;
      if (app) {
        app->StepMessage();
      } else {
        GetMessage(&m, 0, 0, 0);
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
      continue;
    }
    if (!w16::StepScript()) return;
  }
}

inline bool QuitPosted() {
  MSG m;
  return PeekMessage(&m, 0, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
}

// An application whose start hook a test gives as a function.
class ScriptedApp : public kvApp {
 public:
  ScriptedApp() : kvApp(2) {}
  kvGenericWindow* OnInit() override { return onInit ? onInit() : nullptr; }
  std::function<kvGenericWindow*()> onInit;
};

// A window of its own (a child system window) that notes its mouse and key
// events and its size changes.
class EventWindow : public kvWindow {
 public:
  EventWindow(kvGenericWindow* parentWindow, int x, int y, int width, int height, int16_t kind = kvKIND_PANEL,
              const char* className = "kvPanelClass") {
    kindId = kind;
    parent = parentWindow;
    sysWindow = new kvSysChildWindow(parentWindow ? parentWindow->GetSysWindow() : nullptr, className, this, x, y,
                                     width, height, WS_CHILD | WS_VISIBLE, nullptr);
    if (parentWindow) parentWindow->AddChild(this);
  }
  void OnSize(int width, int height) override { sizes.push_back(Call("OnSize", width, height)); }
  void OnEvent(kvMouseEvent& event) override {
    mouse.push_back(Call("mouse", event.eventType, event.x, event.y));
    lastMouse = event;
  }
  void OnChar(kvKeyEvent& event) override {
    keys.push_back(Call("key", event.keyCode, event.controlDown != 0, event.shiftDown != 0));
  }
  void OnPaint() override { paints++; }
  HWND Handle() const { return sysWindow->hwnd; }

  std::vector<std::string> sizes;
  std::vector<std::string> mouse;
  std::vector<std::string> keys;
  kvMouseEvent lastMouse{0};
  int paints = 0;
};

// A frame that notes its menu commands (with the check state its menu bar
// shows at that moment) and that agrees to close when asked.
class NotingFrame : public kvFrame {
 public:
  NotingFrame(kvGenericFrame* parentFrame, const char* title, int x, int y, int width, int height,
              int32_t frameStyle = kvDEFAULT_FRAME_STYLE)
      : kvFrame(parentFrame, title, x, y, width, height, frameStyle) {}
  ~NotingFrame() override {
    if (deleted) *deleted = true;
  }
  void OnMenuCommand(int16_t id) override {
    kvMenuBar* bar = GetMenuBar();
    commands.push_back(Call("command", id, bar ? bar->IsChecked(id) : -1));
    if (onCommand) onCommand(id);
  }
  bool OnClose() override { return closable; }
  void OnActivated(bool active) override {
    activations.push_back(active ? "OnActivated(1)" : "OnActivated(0)");
    kvFrame::OnActivated(active);
  }
  HWND Handle() const { return sysWindow ? sysWindow->hwnd : 0; }

  std::vector<std::string> commands;
  std::vector<std::string> activations;
  std::function<void(int16_t)> onCommand;
  bool closable = true;
  bool* deleted = nullptr;
};

// The window and client rectangles of a handle, for comparisons.
inline RECT WindowRect(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return r;
}

inline RECT ClientRect(HWND h) {
  RECT r{};
  GetClientRect(h, &r);
  return r;
}
