// Panels: child windows of a frame (or of another panel) that hold panel
// items and lay them out. A panel keeps a placement cursor that moves from
// left to right after each item, starts new rows on request and remembers
// the extent of what it holds, so that Fit can size it to its contents. It
// hands new items their fonts, colours and label position, knows its
// default item (the button that Return presses) and gives its window the
// dialog manager's keyboard navigation. Dialog boxes are panels too.
#pragma once

#include <cstdint>

#include "kvchildwin.h"
#include "kvitem.h"

class kvColour;
class kvFont;
class kvGenericFrame;

// Panel style bit: the panel window has a border.
constexpr int32_t kvPANEL_BORDER = 64;

class kvGenericPanel : public kvWindow {
 public:
  kvGenericPanel();
  explicit kvGenericPanel(kvGenericWindow* parentWindow);

  // The label position (kvHORIZONTAL or kvVERTICAL) of items made from now
  // on.
  virtual void SetLabelPosition(int16_t position);
  // The fonts that items made from now on use for their own text and for
  // their labels (null: the library's default).
  virtual void SetButtonFont(kvFont* font);
  virtual void SetLabelFont(kvFont* font);
  // The item colours handed to new items.
  virtual void SetColour3(kvColour* colour);
  virtual void SetColour2(kvColour* colour);
  virtual void SetColour1(kvColour* colour);
  virtual kvFont* GetLabelFont();
  virtual kvFont* GetButtonFont();
  virtual kvColour* GetColour1();
  virtual kvColour* GetColour2();
  virtual kvColour* GetColour3();
  // Asks for a new row; a second request before the next item adds to the
  // gap. The cursor moves when the next item is added (or at Fit).
  virtual void NewLine(int pixels) = 0;
  virtual void NewLine() = 0;
  // Moves the cursor right and widens the extent to it.
  virtual void Tab(int pixels) = 0;
  virtual void Tab() = 0;
  virtual void GetCursor(int* x, int* y) = 0;
  virtual void SetHorizontalSpacing(int spacing) = 0;
  virtual int GetHorizontalSpacing() = 0;
  virtual void SetVerticalSpacing(int spacing) = 0;
  virtual int GetVerticalSpacing() = 0;
  // The item (or nested panel) placed last, accounted when the next one is
  // added.
  virtual void SetLastItem(kvGenericWindow* item) = 0;
  // A negative coordinate becomes the cursor's.
  virtual void GetValidPosition(int* x, int* y) = 0;
  virtual kvGenericItem* GetDefaultItem();
  // Issues the default item's command (a list box asks for it on a double
  // click); nothing happens without a default item.
  virtual void OnDefaultAction(kvGenericItem* item);

  // The child at a 0-based place of the children, or null.
  kvGenericWindow* GetChildAt(int index);
  // The layout a new panel starts with; fonts, colours and the default
  // item stay.
  void ResetLayout();

  int16_t newLinePending = 0;
  int16_t labelPosition = kvHORIZONTAL;
  // Not owned: the button that is the default item.
  kvGenericItem* defaultItem = nullptr;
  // Layout measures are pixels, kept in full ints so a large panel cannot
  // wrap them.
  int horizontalSpacing = 8;
  int verticalSpacing = 8;
  int horizontalGap = 8;
  int verticalGap = 8;
  int leftMargin = 8;
  int topMargin = 8;
  int16_t marginsFixed = 0;
  kvFont* labelFont = nullptr;
  kvFont* buttonFont = nullptr;
  kvColour* colour1 = nullptr;
  kvColour* colour2 = nullptr;
  kvColour* colour3 = nullptr;
  int cursorX = 4;
  int cursorY = 4;
  int extentWidth = 0;
  int extentHeight = 0;
  int rowHeight = 0;
  kvGenericWindow* lastItem = nullptr;
};

class kvPanel : public kvGenericPanel {
 public:
  // A panel without a window.
  kvPanel();
  // A panel in the frame's window; without a frame no window is made.
  // Negative positions and sizes take the defaults. The name is not kept.
  kvPanel(kvGenericFrame* parentFrame, int x, int y, int width, int height, int32_t style = 0,
          const char* name = nullptr);
  // A panel in another panel, placed like an item (a negative coordinate
  // takes the parent's cursor), with the parent's fonts and colours.
  kvPanel(kvPanel* parentPanel, int x, int y, int width, int height, int32_t style = 0);
  // Deletes the items while the panel is still whole: their destructors
  // reset its layout.
  ~kvPanel() override;

  // The Windows panel keeps the item colours it has (none unless copied
  // from a parent panel).
  void SetColour3(kvColour* colour) override;
  void SetColour2(kvColour* colour) override;
  void SetColour1(kvColour* colour) override;
  // -1 keeps a value; OnSize follows whether or not there is a window.
  void SetSize(int x, int y, int width, int height) override;
  // Enables the window; the window's enabled flag does not change.
  void Enable(bool enable) override;
  // Accounts for the last item, then sizes the client area to the extent
  // plus the margins.
  void Fit() override;
  // Centres the panel in its parent's client area.
  void Centre(int direction) override;
  // The placement of every new child: the margins are fixed at the first,
  // the last item is accounted and a requested row started.
  void AddChild(kvGenericWindow* child) override;

  void NewLine(int pixels) override;
  void NewLine() override;
  void Tab(int pixels) override;
  void Tab() override;
  void GetCursor(int* x, int* y) override;
  void SetHorizontalSpacing(int spacing) override;
  int GetHorizontalSpacing() override;
  void SetVerticalSpacing(int spacing) override;
  int GetVerticalSpacing() override;
  void SetLastItem(kvGenericWindow* item) override;
  void GetValidPosition(int* x, int* y) override;

 protected:
  // The last item's right edge and bottom widen the extent and the row and
  // the cursor moves past it; a requested row starts below the row.
  void AdvanceCursor();
};

// The system window of panels: the background brush, and the dialog
// manager's keys (Tab and arrows between the controls, Return for the
// default button).
class kvSysPanel : public kvSysChildWindow {
 public:
  kvSysPanel(kvSysWindow* parent, const char* className, kvGenericWindow* window, int x, int y, int width,
             int height, DWORD style);

  bool EraseBackground(HDC dc) override;
  bool PreTranslate(MSG* message) override;
};

// Fills the window's client area with its background brush (in MM_TEXT);
// false when it has none, which leaves the erasing to the default.
bool EraseWithBackgroundBrush(kvSysWindow* sysWindow, HDC dc);
