// Child system windows (panels, dialog boxes, canvases, text windows): the
// raw messages turned into the library's vocabulary: painting and sizing
// with the paint device context set, scrolling in scroll units, item
// commands routed to the item with the command's id, mouse messages as
// mouse events in logical coordinates with enter and leave detection, and
// keys as key events with the library's key codes. Also the two tables
// between virtual keys and key codes.
#pragma once

#include <cstdint>

#include "kvsyswin.h"

class kvGenericWindow;
class kvItem;

// Library key codes beyond the characters: 127 is delete, the other keys
// have codes from 303 upwards.
enum : int16_t {
  kvKEY_BACK = 8,
  kvKEY_TAB = 9,
  kvKEY_RETURN = 13,
  kvKEY_ESCAPE = 27,
  kvKEY_SPACE = 32,
  kvKEY_DELETE = 127,
  kvKEY_CANCEL = 303,
  kvKEY_CLEAR = 305,
  kvKEY_SHIFT = 306,
  kvKEY_CONTROL = 307,
  kvKEY_MENU = 308,
  kvKEY_PAUSE = 309,
  kvKEY_PRIOR = 311,
  kvKEY_NEXT = 312,
  kvKEY_END = 313,
  kvKEY_HOME = 314,
  kvKEY_LEFT = 315,
  kvKEY_UP = 316,
  kvKEY_RIGHT = 317,
  kvKEY_DOWN = 318,
  kvKEY_SELECT = 320,
  kvKEY_PRINT = 321,
  kvKEY_EXECUTE = 322,
  kvKEY_INSERT = 324,
  kvKEY_HELP = 325,
  kvKEY_NUMPAD0 = 326,
  kvKEY_F1 = 342,
  kvKEY_F24 = 365,
  kvKEY_NUMLOCK = 366,
  kvKEY_SCROLL = 367,
};

// The library key code of a virtual key; 0 when it has none.
int16_t VKToKeyCode(int virtualKey);
// The virtual key of a key code with found set to 1; any other value comes
// back unchanged with found set to 0.
int KeyCodeToVK(int keyCode, int16_t* found);

// The panel item of the window (searched through nested panels) whose
// control id, or one of whose further control ids, is the id; null when
// none.
kvItem* FindItemById(kvGenericWindow* window, int32_t id);

// The largest scroll position of an axis: units of pixelsPerUnit pixels in
// an extent of the window, 2 units beyond the last full page; 0 when the
// axis does not scroll (no units, or pixels per unit not above 0).
int32_t LargestScrollPosition(int32_t units, int32_t pixelsPerUnit, int32_t extent);

// Converts a point from device to logical units with a canvas's device
// context; set by the canvases. Without it canvas points are not converted.
typedef void (*kvCanvasPointConverter)(kvSysWindow* canvas, float* x, float* y);
extern kvCanvasPointConverter kvCanvasDeviceToLogical;

// Hands the scroll messages of a scroll-bar control (a slider's) to the item
// that owns it; set by the sliders. Without it they are ignored.
typedef void (*kvControlScrollHandler)(HWND control, int code, int position);
extern kvControlScrollHandler kvSliderScroll;

class kvSysChildWindow : public kvSysWindow {
 public:
  // Creates the window without a title.
  kvSysChildWindow(kvSysWindow* parent, const char* className, kvGenericWindow* window, int x, int y, int width,
                   int height, DWORD style, const char* dialogTemplate);

  bool OnPaint() override;
  // Sets the scroll ranges from the scroll units, then OnSize of the window
  // object with a device context as the paint device context.
  void OnSize(int width, int height, int sizeType) override;
  void OnHScroll(int code, int position, HWND control) override;
  void OnVScroll(int code, int position, HWND control) override;
  // A pending pop-up menu's choice, else the command of the item with that
  // id.
  bool OnCommand(WORD id, WORD notification, HWND control) override;
  void OnLeftDown(int x, int y, WORD keys) override;
  void OnLeftUp(int x, int y, WORD keys) override;
  void OnLeftDoubleClick(int x, int y, WORD keys) override;
  void OnMiddleDown(int x, int y, WORD keys) override;
  void OnMiddleUp(int x, int y, WORD keys) override;
  void OnMiddleDoubleClick(int x, int y, WORD keys) override;
  void OnRightDown(int x, int y, WORD keys) override;
  void OnRightUp(int x, int y, WORD keys) override;
  void OnRightDoubleClick(int x, int y, WORD keys) override;
  // Motion while inside; entering and leaving when the pointer crosses the
  // client area shrunk by 3 pixels.
  void OnMouseMove(int x, int y, WORD keys) override;
  void OnMouseEnter(int x, int y, WORD keys) override;
  void OnMouseLeave(int x, int y, WORD keys) override;
  void OnChar(WORD key, bool isCharacter) override;

  int16_t mouseInside = 0;

 private:
  // A point of the window in logical units: through the canvas's device
  // context for canvases, then the scroll offset.
  void ToLogical(float x, float y, float* logicalX, float* logicalY);
  void MouseButton(int16_t type, int x, int y, WORD keys);
  void CrossingEvent(int16_t type, int x, int y, WORD keys);
  void ShowWindowCursor();
  // Moves the scroll position of one bar by a number of units (worked out
  // wider than the 32-bit unit counts, so no step overflows).
  void ScrollBy(int bar, int64_t delta);
};
