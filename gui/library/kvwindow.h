// Windows: the platform-independent window, the base of everything in the
// window tree (frames, panels, dialog boxes, canvases, text windows, items,
// menus), which holds the tree, the user pointer, the command function, the
// cursor and the system window and declares the window operations in their
// fixed order; and the Windows window, which implements them over the
// window system (geometry, focus, capture, cursors, text metrics, showing,
// enabling, dropped files, pop-up menus).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "kvroot.h"
#include "kvsyswin.h"
#include "windows.h"

class kvList;
class kvFont;
class kvCursor;
class kvMenu;
class kvSysWindow;
class kvCommandEvent;
class kvMouseEvent;
class kvKeyEvent;
class kvGenericWindow;

// Called with the window (an item or a menu) and its command event.
typedef void (*kvCommandFunction)(kvGenericWindow* window, kvCommandEvent* event);

class kvGenericWindow : public kvRootObject {
 public:
  kvGenericWindow();
  ~kvGenericWindow() override;
  kvGenericWindow(const kvGenericWindow&) = delete;
  kvGenericWindow& operator=(const kvGenericWindow&) = delete;

  // Keeps the previous function when given null.
  virtual void SetCommandFunction(kvCommandFunction function);
  virtual void OnPaint();
  virtual void OnSize(int width, int height);
  virtual void OnEvent(kvMouseEvent& event);
  virtual void OnChar(kvKeyEvent& event);
  virtual bool OnClose();
  virtual void OnActivated(bool active);
  virtual void OnSetFocus();
  virtual void OnKillFocus();
  virtual void OnFilesDropped(int count, char** names, int x, int y);
  virtual void GetSize(int* width, int* height) = 0;
  virtual void GetPosition(int* x, int* y) = 0;
  virtual void GetClientSize(int* width, int* height) = 0;
  virtual void SetSize(int x, int y, int width, int height) = 0;
  virtual void SetClientSize(int width, int height) = 0;
  virtual void ClientToScreen(int* x, int* y) = 0;
  virtual void ScreenToClient(int* x, int* y) = 0;
  virtual void Enable(bool enable) = 0;
  virtual void SetFocus() = 0;
  virtual void CaptureMouse() = 0;
  virtual void ReleaseMouse() = 0;
  virtual void AcceptDroppedFiles(bool accept) = 0;
  virtual char* GetLabel();
  virtual kvSysWindow* GetSysWindow();
  virtual kvGenericWindow* GetParent();
  virtual kvGenericWindow* GetGrandparent();
  virtual kvList* GetChildren();
  virtual void Show(bool show) = 0;
  // Returns the previous cursor.
  virtual kvCursor* SetCursor(kvCursor* cursor) = 0;
  virtual void Spare(int16_t a, int16_t b) = 0;
  virtual float GetCharWidth() = 0;
  virtual float GetCharHeight() = 0;
  virtual void GetTextExtent(const char* text, float* width, float* height, float* descent,
                             float* externalLeading);
  virtual void SetTitle(const char* title);
  virtual void Fit();
  // Direction: bit 1 horizontal, bit 2 vertical.
  virtual void Centre(int direction);
  virtual int16_t SetStateFlag(int16_t value);
  virtual void Refresh();
  virtual int PopupMenu(kvMenu* menu, float x, float y) = 0;
  virtual void AddChild(kvGenericWindow* child);
  // Takes the child's node out of the children; the child is not deleted.
  virtual void RemoveChild(kvGenericWindow* child);
  // Deletes every child; each child's destructor leaves this list. A child
  // already being deleted is left to the deletion under way, and one that
  // is held goes once its holds end.
  virtual void DeleteChildren();

  // Deleting a window goes through here. Handlers run while a window is
  // being deleted (its children going, messages drained, the focus and the
  // activation handed on) may delete it, or an ancestor, again: deleting a
  // window already being deleted does nothing, and a held window (every
  // ancestor of a window being deleted; a window whose children are being
  // deleted, with its ancestors) goes as soon as its last hold ends. So a
  // handler, a rule program's too, may delete any window it knows whenever
  // it runs. A window that may be going already is deleted through a
  // kvGenericWindow pointer: its derived parts may be gone.
  void operator delete(kvGenericWindow* window, std::destroying_delete_t);
  // The allocation that goes with it; a window whose construction fails is
  // freed by the plain form, since the deletion above needs a window.
  static void* operator new(std::size_t size);
  static void operator delete(void* block);
  // True from the start of the window's deletion on: its window procedure
  // then runs none of its handlers (see KVWNDPROC).
  bool IsBeingDeleted() const { return beingDeleted != 0; }
  // Marks the deletion as begun and holds the ancestors; deleting does it
  // first, and the destructors of windows that are not deleted (automatic
  // ones) do it themselves. Doing it again does nothing.
  void BeginDeletion();

  void SetUserPointer(void* pointer) { userPointer = pointer; }
  void* GetUserPointer() const { return userPointer; }

  int16_t doubleClicks = 0;
  kvFont* font = nullptr;
  kvCursor* cursor = nullptr;
  void* userPointer = nullptr;
  kvList* children = nullptr;
  int16_t stateFlag = 1;
  kvGenericWindow* parent = nullptr;
  kvSysWindow* sysWindow = nullptr;
  char* name = nullptr;
  kvCommandFunction commandFunction = nullptr;

 private:
  friend class kvWindowHold;
  // Holds a window and its ancestors, or gives those holds back: a window
  // whose last hold ends goes then when a delete waits for it.
  static void HoldChain(kvGenericWindow* first);
  static void ReleaseChain(kvGenericWindow* first);

  // 0 while the window is whole; then destroyed in place, or deleted (its
  // memory freed after the destructor).
  enum : int16_t { kvBEING_DESTROYED = 1, kvBEING_FREED = 2 };
  int16_t beingDeleted = 0;
  int16_t deletePending = 0;
  int32_t holds = 0;
};

// Holds a window (and its ancestors) for the life of the hold: deleting it
// meanwhile waits until the last hold ends.
class kvWindowHold {
 public:
  explicit kvWindowHold(kvGenericWindow* window) : held(window) { kvGenericWindow::HoldChain(held); }
  ~kvWindowHold() { kvGenericWindow::ReleaseChain(held); }
  kvWindowHold(const kvWindowHold&) = delete;
  kvWindowHold& operator=(const kvWindowHold&) = delete;

 private:
  kvGenericWindow* held;
};

// Window kinds of the Windows window.
enum : int16_t {
  kvWINDOW_OWN = 1,        // has its own system window: frames, panels, canvases, text windows
  kvWINDOW_CONTROL = 2,    // a control of the window system: panel items
  kvWINDOW_MENU = 3,       // menus and menu bars
  kvWINDOW_MDI_CHILD = 4,  // MDI child frames
};

class kvWindow : public kvGenericWindow {
 public:
  kvWindow();
  // Leaves the parent, deletes the children, then destroys the window.
  ~kvWindow() override;

  void GetSize(int* width, int* height) override;
  // In the parent's client coordinates when there is a parent, else on the
  // screen.
  void GetPosition(int* x, int* y) override;
  void GetClientSize(int* width, int* height) override;
  // -1 keeps a value; then OnSize with the new size.
  void SetSize(int x, int y, int width, int height) override;
  void SetClientSize(int width, int height) override;
  void ClientToScreen(int* x, int* y) override;
  void ScreenToClient(int* x, int* y) override;
  void Enable(bool enable) override;
  void SetFocus() override;
  void CaptureMouse() override;
  void ReleaseMouse() override;
  void AcceptDroppedFiles(bool accept) override;
  void Show(bool show) override;
  kvCursor* SetCursor(kvCursor* cursor) override;
  void Spare(int16_t a, int16_t b) override;
  float GetCharWidth() override;
  float GetCharHeight() override;
  void GetTextExtent(const char* text, float* width, float* height, float* descent,
                     float* externalLeading) override;
  // Shows the menu at a point of the window's client area and hands the
  // chosen entry to the menu's command function.
  int PopupMenu(kvMenu* menu, float x, float y) override;
  // 0: not handled; panel items and menus answer it.
  virtual int16_t HandleItemCommand(int16_t notification, int16_t id);
  // Canvases give their device context back here.
  virtual void ReleaseDrawingObjects(HDC dc);

  // Replaces each -1 by the window's current position or size.
  void KeepUnchanged(int* x, int* y, int* width, int* height);

  HWND controlHandle = 0;
  int16_t windowKind = kvWINDOW_OWN;
  int16_t enabled = 1;
};

// The text metrics of a device context of the window (its default font).
TEXTMETRIC TextMetricsOf(HWND window);
// The extent of the text on a device context of the window, with the
// font selected when one is given; null outputs are skipped.
void MeasureText(HWND window, const char* text, kvFont* font, float* width, float* height, float* descent,
                 float* externalLeading);

// Runs a call that may run the window's handlers (moving, showing); false
// when a handler deleted the window meanwhile, which then must not be
// touched again. A window without a system window runs no handlers.
template <typename Call>
bool WindowOutlives(kvGenericWindow* window, Call call) {
  if (!window->sysWindow) {
    call();
    return true;
  }
  kvSysWindowWatch watch(window->sysWindow);
  call();
  return watch.Alive();
}

// The handle to use for a window: its system window's for windows of their
// own and MDI children, the control handle otherwise (0 when none).
HWND GetWindowHandle(kvGenericWindow* window);

// The menu shown as a pop-up right now, whose chosen entry goes to it; null
// otherwise.
extern kvMenu* kvPendingPopupMenu;
