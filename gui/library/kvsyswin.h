// System windows: the per-window objects that own a library window's handle
// and receive its messages, and the two window procedures that find the
// system window of a handle and turn each message into a call of one of its
// operations.
#pragma once

#include <cstdint>

#include "kvroot.h"
#include "shellapi.h"
#include "windows.h"

class kvGenericWindow;
class kvSysWindowWatch;

class kvSysWindow : public kvRootObject {
 public:
  kvSysWindow();
  // Leaves the window-handle list.
  ~kvSysWindow() override;
  kvSysWindow(const kvSysWindow&) = delete;
  kvSysWindow& operator=(const kvSysWindow&) = delete;

  // Logical units to device pixels and back, through the scroll offset.
  virtual void LogicalToDevice(float x, float y, int16_t* deviceX, int16_t* deviceY);
  virtual void DeviceToLogical(int16_t x, int16_t y, float* logicalX, float* logicalY);
  virtual void OnCreate(CREATESTRUCT* create);
  // Operations answering a flag return true when they handled the message.
  virtual bool OnPaint();
  virtual void OnSize(int width, int height, int sizeType);
  virtual void OnHScroll(int code, int position, HWND control);
  virtual void OnVScroll(int code, int position, HWND control);
  virtual bool OnCommand(WORD id, WORD notification, HWND control);
  virtual HBRUSH OnCtlColor(HDC dc, HWND control, int controlType, UINT message, WPARAM wParam, LPARAM lParam);
  virtual bool EraseBackground(HDC dc);
  virtual void MenuSelect(WORD id, WORD flags, HMENU menu);
  virtual bool OnClose();
  virtual bool OnDestroy();
  virtual bool OnSetFocus(HWND losing);
  virtual bool OnKillFocus(WORD value);
  virtual void OnDropFiles(HDROP drop);
  virtual void OnLeftDown(int x, int y, WORD keys);
  virtual void OnLeftUp(int x, int y, WORD keys);
  virtual void OnLeftDoubleClick(int x, int y, WORD keys);
  virtual void OnMiddleDown(int x, int y, WORD keys);
  virtual void OnMiddleUp(int x, int y, WORD keys);
  virtual void OnMiddleDoubleClick(int x, int y, WORD keys);
  virtual void OnRightDown(int x, int y, WORD keys);
  virtual void OnRightUp(int x, int y, WORD keys);
  virtual void OnRightDoubleClick(int x, int y, WORD keys);
  virtual void OnMouseMove(int x, int y, WORD keys);
  virtual void OnMouseEnter(int x, int y, WORD keys);
  virtual void OnMouseLeave(int x, int y, WORD keys);
  // isCharacter: 1 for WM_CHAR, 0 for a key going down.
  virtual void OnChar(WORD key, bool isCharacter);
  virtual int OnActivate(int state, HWND other, bool minimized);
  virtual int16_t MDIActivate(bool activate, HWND activated, HWND deactivated);
  virtual LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);
  // True when the message was consumed.
  virtual bool PreTranslate(MSG* message);
  // Takes the system window off its window and destroys the window.
  virtual BOOL Detach();

  // Creates the window: from the dialog template when one is named, else
  // of the class. Negative x, y, width or height take the default extent
  // (up to the parent's size, or 100 pixels).
  void Create(kvSysWindow* parent, const char* className, kvGenericWindow* window, const char* title, int x,
              int y, int width, int height, DWORD style, const char* dialogTemplate, DWORD extendedStyle);

  // A device context for drawing outside painting: the paint device context
  // while painting, else one from the window shared by nested borrows.
  HDC BorrowDC();
  void ReturnDC();
  // A point of a canvas's window in the units of the canvas's device
  // context (each coordinate truncated first); other windows leave it alone.
  // Mouse and key positions pass through it before the scroll offset is
  // added. It lives with the canvases (kvcanvas.cpp).
  void ConvertCanvasPosition(float* x, float* y);

  UINT lastMessage = 0;
  WPARAM lastWParam = 0;
  LPARAM lastLParam = 0;
  int16_t scrollByWindowH = 1;
  int16_t scrollByWindowV = 1;
  int16_t pixelsPerUnitH = 0;
  int16_t pixelsPerUnitV = 0;
  // Unit counts and positions are 32-bit: a text window has a unit per
  // line. The scroll bars of the window system see them clamped to 16 bits.
  int32_t unitsH = 0;
  int32_t unitsV = 0;
  int32_t unitsPerPageH = 0;
  int32_t unitsPerPageV = 0;
  int32_t scrollPositionH = 0;
  int32_t scrollPositionV = 0;
  float lastMouseX = -1.0f;
  float lastMouseY = -1.0f;
  int16_t lastMouseEventType = -1;
  HWND hwnd = 0;
  HACCEL accelerators = 0;
  HMENU menu = 0;
  int16_t isCanvas = 0;
  int16_t isDialog = 0;
  HDC paintDC = 0;
  HBRUSH backgroundBrush = 0;
  kvGenericWindow* window = nullptr;
  HDC borrowedDC = 0;
  int16_t borrowCount = 0;
  // The watches of handlers running on this system window right now.
  kvSysWindowWatch* watches = nullptr;
};

// Tells a handler whether its system window outlived a call that may have
// deleted it (a window's own callback may delete the window).
class kvSysWindowWatch {
 public:
  explicit kvSysWindowWatch(kvSysWindow* watched);
  ~kvSysWindowWatch();
  kvSysWindowWatch(const kvSysWindowWatch&) = delete;
  kvSysWindowWatch& operator=(const kvSysWindowWatch&) = delete;
  bool Alive() const { return sysWindow != nullptr; }

 private:
  friend class kvSysWindow;
  kvSysWindow* sysWindow;
  kvSysWindowWatch* next;
};

// The scroll-bar range of the window system is 16-bit.
int ClampScrollValue(int32_t value);

extern "C" {
LRESULT CALLBACK KVWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK KVDLGPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
}

// The system window whose window is being created right now, so that the
// messages sent during creation find it; null otherwise.
extern kvSysWindow* kvWindowBeingCreated;
// Set while Shift or Control is down (from the key messages).
extern int16_t kvShiftDown;
extern int16_t kvControlDown;

// The system window of a handle, from the window-handle list; null when
// none.
kvSysWindow* FindSysWindow(HWND hwnd);

// Takes the "&Window" pop-up out of the window's menu (it is not destroyed).
void RemoveWindowMenu(kvSysWindow* sysWindow);

// Marks a system window as the one being created for the duration of one
// creation call, giving the mark back to an outer creation afterwards.
class kvCreationMark {
 public:
  explicit kvCreationMark(kvSysWindow* sysWindow);
  ~kvCreationMark();
  kvCreationMark(const kvCreationMark&) = delete;
  kvCreationMark& operator=(const kvCreationMark&) = delete;

 private:
  kvSysWindow* outer;
};
