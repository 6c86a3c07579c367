// Test helpers for the GUI library: a started library on a fresh headless
// window system, a window object and a system window that note every call
// they receive.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kvapp.h"
#include "kvsyswin.h"
#include "kvwindow.h"
#include "w16hooks.h"

// A fresh window system with the library started on it; the library is
// cleaned up afterwards unless the test did so itself.
class LibraryTest : public ::testing::Test {
 protected:
  // Fixtures that override this call it first, since the reset has to come before any window of
  // theirs exists. The flag is set only once the library has started, so TearDown never cleans up
  // a library that did not start.
  void SetUp() override {
    w16::Reset();
    InitialiseLibrary(w16::Instance());
    started = true;
  }
  // Derived fixtures delete their frames and applications before calling this, while the library
  // is still running.
  void TearDown() override {
    if (started) CleanUpLibrary();
  }
  // For a test that ends the library itself: clearing the flag keeps TearDown from cleaning up a
  // second time.
  void CleanUp() {
    CleanUpLibrary();
    started = false;
  }
  bool started = false;
};

// A window object with the window operations a test needs: it notes the
// calls the system window hands on.
class TestWindow : public kvGenericWindow {
 public:
  explicit TestWindow(int16_t kind = kvKIND_WINDOW) { kindId = kind; }

  void OnActivated(bool active) override { calls.push_back(active ? "OnActivated(1)" : "OnActivated(0)"); }
  void OnSetFocus() override { calls.push_back("OnSetFocus"); }
  void OnKillFocus() override { calls.push_back("OnKillFocus"); }
  // Builds one string from the whole drop: two files a.txt and b.txt at 5,7 give "OnFilesDropped(2
  // a.txt b.txt at 5,7)". The names are copied into it, so the record does not depend on the array
  // after the call.
  void OnFilesDropped(int count, char** names, int x, int y) override {
    std::string call = "OnFilesDropped(" + std::to_string(count);
    for (int i = 0; i < count; i++) call += std::string(" ") + names[i];
    calls.push_back(call + " at " + std::to_string(x) + "," + std::to_string(y) + ")");
  }
  // The empty getters leave the caller's variables untouched, so a caller must set them
  // beforehand.
  void GetSize(int*, int*) override {}
  void GetPosition(int*, int*) override {}
  void GetClientSize(int*, int*) override {}
  void SetSize(int, int, int, int) override {}
  void SetClientSize(int, int) override {}
  void ClientToScreen(int*, int*) override {}
  void ScreenToClient(int*, int*) override {}
  void Enable(bool) override {}
  void SetFocus() override {}
  void CaptureMouse() override {}
  void ReleaseMouse() override {}
  void AcceptDroppedFiles(bool) override {}
  // Unlike the empty operations, this one also shows or hides the real window, provided a system
  // window with a handle is attached; without one the call is only noted.
  void Show(bool show) override {
    calls.push_back(show ? "Show(1)" : "Show(0)");
    if (sysWindow && sysWindow->hwnd) ShowWindow(sysWindow->hwnd, show ? SW_SHOW : SW_HIDE);
  }
  // Only swaps the pointer and hands back the old one; neither cursor is deleted here.
  kvCursor* SetCursor(kvCursor* c) override {
    kvCursor* previous = cursor;
    cursor = c;
    return previous;
  }
  void Spare(int16_t, int16_t) override {}
  float GetCharWidth() override { return 0; }
  float GetCharHeight() override { return 0; }
  int PopupMenu(kvMenu*, float, float) override { return 0; }

  // In order of arrival; it grows until the test clears it.
  std::vector<std::string> calls;
};

// The text of a noted call: the name and the numbers in parentheses.
template <typename... A>
std::string Call(const std::string& name, A... values) {
  // Call("OnSize", 200, 100, 0) gives "OnSize(200,100,0)". Each value is cast to long, so flags
  // print as 0 or 1 and window handles as plain numbers.
  std::string call = name;
  call.push_back('(');
  // Empty before the first value and a comma from then on, so no comma leads or trails.
  const char* sep = "";
  ((call.append(sep).append(std::to_string(static_cast<long>(values))), sep = ","), ...);
  call.push_back(')');
  return call;
}

// A system window that notes each operation called on it, with its
// arguments, and answers the flag operations with `answer`.
class RecordingSysWindow : public kvSysWindow {
 public:
  void OnCreate(CREATESTRUCT*) override { Note("OnCreate"); }
  bool OnPaint() override {
    Note("OnPaint");
    // Claiming the paint means validating the window: without the BeginPaint and EndPaint pair the
    // update region would stay and WM_PAINT would keep coming.
    if (answer) {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
    }
    return answer;
  }
  void OnSize(int w, int h, int type) override { Note("OnSize", w, h, type); }
  void OnHScroll(int code, int pos, HWND control) override { Note("OnHScroll", code, pos, control); }
  void OnVScroll(int code, int pos, HWND control) override { Note("OnVScroll", code, pos, control); }
  bool OnCommand(WORD id, WORD code, HWND control) override {
    Note("OnCommand", id, code, control);
    return answer;
  }
  // The result is a brush, not a flag, so it comes from the base class and `answer` plays no part.
  // The device context is left out of the note.
  HBRUSH OnCtlColor(HDC dc, HWND control, int type, UINT message, WPARAM wParam, LPARAM lParam) override {
    Note("OnCtlColor", control, type, message);
    return kvSysWindow::OnCtlColor(dc, control, type, message, wParam, lParam);
  }
  bool EraseBackground(HDC) override {
    Note("EraseBackground");
    return answer;
  }
  void MenuSelect(WORD id, WORD flags, HMENU menu) override { Note("MenuSelect", id, flags, menu); }
  bool OnClose() override {
    Note("OnClose");
    // Runs after the note and before `answer` is read, so the callback may still change the
    // answer, but it must not delete this window.
    if (onClose) onClose();
    return answer;
  }
  bool OnDestroy() override {
    Note("OnDestroy");
    return answer;
  }
  // The focus handlers note the call and then let the base class act and decide the result,
  // whatever `answer` holds.
  bool OnSetFocus(HWND losing) override {
    Note("OnSetFocus", losing);
    return kvSysWindow::OnSetFocus(losing);
  }
  bool OnKillFocus(WORD value) override {
    Note("OnKillFocus", value);
    return kvSysWindow::OnKillFocus(value);
  }
  void OnDropFiles(HDROP drop) override {
    Note("OnDropFiles");
    kvSysWindow::OnDropFiles(drop);
  }
  void OnLeftDown(int x, int y, WORD k) override { Note("OnLeftDown", x, y, k); }
  void OnLeftUp(int x, int y, WORD k) override { Note("OnLeftUp", x, y, k); }
  void OnLeftDoubleClick(int x, int y, WORD k) override { Note("OnLeftDoubleClick", x, y, k); }
  void OnMiddleDown(int x, int y, WORD k) override { Note("OnMiddleDown", x, y, k); }
  void OnMiddleUp(int x, int y, WORD k) override { Note("OnMiddleUp", x, y, k); }
  void OnMiddleDoubleClick(int x, int y, WORD k) override { Note("OnMiddleDoubleClick", x, y, k); }
  void OnRightDown(int x, int y, WORD k) override { Note("OnRightDown", x, y, k); }
  void OnRightUp(int x, int y, WORD k) override { Note("OnRightUp", x, y, k); }
  void OnRightDoubleClick(int x, int y, WORD k) override { Note("OnRightDoubleClick", x, y, k); }
  void OnMouseMove(int x, int y, WORD k) override { Note("OnMouseMove", x, y, k); }
  // The third number is the library's shift state at the moment of the call, not an argument.
  void OnChar(WORD key, bool isCharacter) override { Note("OnChar", key, isCharacter, kvShiftDown); }
  int OnActivate(int state, HWND other, bool minimized) override {
    Note("OnActivate", state, other, minimized);
    return kvSysWindow::OnActivate(state, other, minimized);
  }
  int16_t MDIActivate(bool activate, HWND on, HWND off) override {
    Note("MDIActivate", activate, on, off);
    // A fixed result, independent of `answer`; the base class is not called.
    return -2;
  }
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Turning `noteDefaults` off keeps default messages out of the record, while the base class
    // still handles them.
    if (noteDefaults) Note("DefaultProc", message, hwnd);
    return kvSysWindow::DefaultProc(message, wParam, lParam);
  }
  bool PreTranslate(MSG* message) override {
    // Goes to a list that several windows can share, so their labels show the order in which they
    // were asked; `calls` is not touched.
    if (preTranslations) preTranslations->push_back(label);
    return consumes && message;
  }

  // Chosen over the template when there are no values, so the entry is the bare name: "OnPaint",
  // not "OnPaint()".
  void Note(const std::string& name) { calls.push_back(name); }
  template <typename... A>
  void Note(const std::string& name, A... values) {
    calls.push_back(Call(name, values...));
  }
  // The calls noted since the last look, leaving the record empty.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(calls);
    return out;
  }

  std::vector<std::string> calls;
  std::function<void()> onClose;
  // Returned by OnPaint, OnCommand, EraseBackground, OnClose and OnDestroy.
  bool answer = true;
  bool noteDefaults = true;
  bool consumes = false;
  std::string label;
  // Owned by the test and must outlive its use here; while null, PreTranslate records nothing.
  std::vector<std::string>* preTranslations = nullptr;
};
