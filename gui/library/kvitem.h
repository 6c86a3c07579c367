// The panel item base: what every control of a panel shares (control id,
// fonts, colours and label position taken from the panel, the list of
// further control ids of an item made of several controls), the item
// operations in their fixed order, command processing through the event
// hooks, and the geometry of the control window. Menus and menu bars derive
// from it too.
#pragma once

#include <cstdint>

#include "kvwindow.h"

class kvColour;
class kvEvent;
class kvFont;
class kvList;

// Label positions.
enum : int16_t { kvLABEL_HORIZONTAL = 1, kvLABEL_VERTICAL = 2 };

class kvGenericItem : public kvWindow {
 public:
  kvGenericItem();

  void SetClientSize(int width, int height) override;
  // Centres the item in its parent's client area: bit 1 horizontally, bit 2
  // vertically.
  void Centre(int direction) override;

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
  int16_t labelPosition = kvLABEL_HORIZONTAL;
  // Further control ids that belong to the item (owned; the payloads are
  // the ids themselves).
  kvList* subControlIds = nullptr;
};

class kvItem : public kvGenericItem {
 public:
  kvItem();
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
};
