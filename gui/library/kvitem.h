// The panel item base: what every control of a panel shares (control id,
// fonts, colours and label position taken from the panel, the list of
// further control ids of an item made of several controls), the item
// operations in their fixed order, command processing through the event
// hooks, the geometry of the control window, and the steps every item
// follows to make its controls on a panel (label windows among them).
// Menus and menu bars derive from it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "kvwindow.h"

class kvColour;
class kvEvent;
class kvFont;
class kvGenericPanel;
class kvList;

// Label positions: beside the item or above it.
enum : int16_t { kvHORIZONTAL = 1, kvVERTICAL = 2 };

// Item style bit: while the item is made, its label is measured as a string
// of '0' characters of the label's length, so the controls of a column of
// items with labels of equal length line up whatever the glyphs.
constexpr int32_t kvDIGIT_WIDTH_LABEL = 0x20000;

class kvGenericItem : public kvWindow {
 public:
  kvGenericItem();
  // Takes the panel as parent, its label position and its fonts and
  // colours.
  explicit kvGenericItem(kvGenericPanel* panel);
  // Clears the panel's default item when it is this item.
  ~kvGenericItem() override;

  void SetClientSize(int width, int height) override;
  // Centres the item in its parent's client area: bit 1 horizontally, bit 2
  // vertically.
  void Centre(int direction) override;
  // Where Centre puts the item (the coordinate of an axis not centred
  // kept), with the item's size; false without a parent.
  bool CentredPlace(int direction, int* x, int* y, int* width, int* height);

  virtual void SetLabel(const char* text) = 0;
  // The programmatic form of a command: puts the event's value into the
  // control, then processes the command.
  virtual int16_t Command(kvCommandEvent* event);
  // The hooks before processing, the command function, the hooks after.
  virtual int16_t ProcessCommand(kvCommandEvent* event);
  using kvWindow::GetTextExtent;
  // Measured on the control with the font selected when one is given.
  virtual void GetTextExtent(const char* text, float* width, float* height, float* descent,
                             float* externalLeading, kvFont* font) = 0;
  virtual int16_t GetLabelPosition();
  virtual void SetLabelPosition(int16_t position);
  virtual kvFont* GetLabelFont();
  virtual kvFont* GetButtonFont();
  virtual kvColour* GetColour1();
  virtual kvColour* GetColour2();
  virtual kvColour* GetColour3();
  virtual void SetColour1(kvColour* colour) = 0;
  virtual void SetColour2(kvColour* colour) = 0;
  virtual void SetColour3(kvColour* colour) = 0;

  // The panel's label position, fonts and colours.
  void TakePanelSettings(kvGenericPanel* panel);

  // What the items and menus that have commands do in ProcessCommand: the
  // hooks before processing (a non-zero answer ends it), the command
  // function, and the answer of the hooks after processing.
  int16_t ProcessWithHooks(kvCommandEvent* event);

  int16_t controlId = 0;
  kvFont* buttonFont = nullptr;
  kvFont* labelFont = nullptr;
  kvColour* colour1 = nullptr;
  kvColour* colour2 = nullptr;
  kvColour* colour3 = nullptr;
  int16_t labelPosition = kvHORIZONTAL;
  // Further control ids that belong to the item (owned; the payloads are
  // the ids themselves).
  kvList* subControlIds = nullptr;
};

class kvItem : public kvGenericItem {
 public:
  kvItem();
  explicit kvItem(kvGenericPanel* panel);
  // An item of a panel sets the panel's layout back to where a new panel
  // starts, so the next item is placed at the first position again.
  ~kvItem() override;

  // The control's window rectangle; its corner in the parent's client
  // coordinates when there is a parent.
  void GetSize(int* width, int* height) override;
  void GetPosition(int* x, int* y) override;
  void SetSize(int x, int y, int width, int height) override;
  void SetClientSize(int width, int height) override;
  void SetFocus() override;
  // The control's window text, in the scratch buffer.
  char* GetLabel() override;
  // Only the control is shown or hidden.
  void Show(bool show) override;
  float GetCharWidth() override;
  float GetCharHeight() override;

  void SetLabel(const char* text) override;
  void GetTextExtent(const char* text, float* width, float* height, float* descent, float* externalLeading,
                     kvFont* font) override;
  // Store the colour; the concrete Windows items override them with
  // operations that keep the panel's colours.
  void SetColour1(kvColour* colour) override;
  void SetColour2(kvColour* colour) override;
  void SetColour3(kvColour* colour) override;

  // True when the id is the item's control id or one of its further ids.
  bool HoldsControlId(int32_t id) const;

 protected:
  // Enters an id the item's controls were made with in the index of items
  // by control id (see FindIndexedItem).
  void IndexControlId(int32_t id);
  // The parent as a panel; null when it is none.
  kvGenericPanel* Panel() const;
  // The handle of the parent's system window, in which the controls live.
  HWND PanelHandle() const;

  // The first steps of making an item: it joins the panel's children, takes
  // the panel's fonts and colours again, becomes a control, and a negative
  // coordinate becomes the panel's placement cursor.
  void JoinPanel(int* x, int* y);
  // A window of the class in the panel at 0, 0, 0, 0 with an id from the
  // control-id counter that the item does not keep.
  HWND CreateExtraWindow(const char* className, const char* text, DWORD style);
  // The item's control: a new control id and the window, with the button
  // font.
  HWND CreateControl(const char* className, const char* text, DWORD style);
  // A label window showing the label (as '0' characters of its length with
  // the digit-width style), with the label font; 0 without a label.
  HWND CreateLabelWindow(const char* label, int32_t style);
  // The last steps: the panel records the item as placed last, the command
  // function is stored, and with the digit-width style the label window
  // gets the real label.
  void FinishCreation(kvCommandFunction function, const char* label, int32_t style);

  // Gives the window the font (when it yields a handle), without redrawing.
  static void GiveFont(HWND window, kvFont* font);
  // The window's text read with a buffer of that size (at most size - 1
  // characters).
  static std::string WindowText(HWND window, int size);
  // The width and height of the text in the font, measured on the control
  // and truncated to whole pixels.
  void TextSize(const char* text, kvFont* font, int* width, int* height);
  // The average character width and the line height of the font on the
  // control.
  void CharSize(kvFont* font, int* width, int* height);
  // The control's text (at most 299 characters) measured in the font, and
  // the font's average character width.
  void MeasureCaption(kvFont* font, int* textWidth, int* textHeight, int* charWidth);

  // A label window (or a message) keeps its corner and takes the size of
  // the text in the label font plus 10 pixels of width; then shows it.
  void FitWindowToText(HWND window, const char* text);
  // The label-window rules: SetLabel does nothing and GetLabel gives null
  // without a label window; GetLabel reads at most 299 characters into the
  // scratch buffer.
  void SetLabelWindowText(HWND labelWindow, const char* text);
  char* LabelWindowText(HWND labelWindow);

  // The size and corner of the union of the windows' rectangles (0 handles
  // are skipped), the corner in the parent's client coordinates.
  void UnionSize(const HWND* windows, size_t count, int* width, int* height);
  void UnionPosition(const HWND* windows, size_t count, int* x, int* y);
  void UnionSize(std::initializer_list<HWND> windows, int* width, int* height) {
    UnionSize(windows.begin(), windows.size(), width, height);
  }
  void UnionPosition(std::initializer_list<HWND> windows, int* x, int* y) {
    UnionPosition(windows.begin(), windows.size(), x, y);
  }
  // The corner of a window in the parent's client coordinates.
  POINT CornerOf(HWND window);
  // How far Centre moves the item; false without a parent.
  bool CentreOffset(int direction, int* dx, int* dy);
  // Moves a window (0 is skipped) by the offset, keeping its size or taking
  // the height given.
  void MoveWindowBy(HWND window, int dx, int dy, int height = -1);
  // Centre for an item of several windows: each moves by the same offset
  // and keeps its size, where SetSize would take a label wider or taller
  // than the control as part of the control's size.
  void CentreWindows(int direction, std::initializer_list<HWND> windows);
  // Replaces an x or y of -1 by the item's current position.
  void KeepPosition(int* x, int* y);

 private:
  // The ids this item entered in the index, taken out when it goes.
  std::vector<int32_t> indexedIds;
};

// Watches an item across a call that may run handlers (its command
// function, the hooks, the notifications of its control), any of which
// may delete it: Alive() is false once it has gone. Watches nest.
class kvItemWatch {
 public:
  explicit kvItemWatch(kvGenericItem* item);
  ~kvItemWatch();
  kvItemWatch(const kvItemWatch&) = delete;
  kvItemWatch& operator=(const kvItemWatch&) = delete;
  bool Alive() const { return item != nullptr; }

 private:
  friend class kvGenericItem;
  kvGenericItem* item;
  kvItemWatch* outer;
};

// The index beside the children of panels: an item's command is found
// without walking every child of the panel. Sets decided when the index
// knows the answer: exactly one item entered with the id sits under the
// window (its parent is the window or a panel under it, as the walk of
// FindItemById would find it). Otherwise the walk decides (ids given by
// hand are not in the index).
kvItem* FindIndexedItem(kvGenericWindow* window, int32_t id, bool* decided);

// Hands a command event to the command processing of its item; returns 0.
int16_t DispatchCommandEvent(kvEvent* event);
