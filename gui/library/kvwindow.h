// The platform-independent window: the base of everything in the window
// tree (frames, panels, dialog boxes, canvases, text windows, items, menus).
// It holds the tree, the user pointer, the command function, the cursor and
// the system window, and declares the window operations in their fixed
// order; the Windows window class implements the operations left pure here.
#pragma once

#include <cstdint>

#include "kvroot.h"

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
  // Deletes every child; each child's destructor leaves this list.
  virtual void DeleteChildren();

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
};
