// Sliders: an integer between a minimum and a maximum picked with a
// horizontal scroll bar, shown beside it as the current value, the minimum
// and the maximum, with an optional label window. The value lives in the
// scroll bar's position; its commands come from the scroll bar's scroll
// messages, which the panel hands to the slider table's handler.
#pragma once

#include <cstdint>

#include "kvitem.h"

class kvList;

class kvGenericSlider : public kvItem {
 public:
  kvGenericSlider();
  kvGenericSlider(kvGenericPanel* panel, kvCommandFunction function);

  // Sets the event's value, then processes the command.
  int16_t Command(kvCommandEvent* event) override;
  int16_t ProcessCommand(kvCommandEvent* event) override;
  virtual int16_t GetValue() = 0;
  // Moves the thumb and shows the value (a value out of the range is passed
  // on as it is).
  virtual void SetValue(int16_t value) = 0;
};

class kvSlider : public kvGenericSlider {
 public:
  kvSlider();
  // The width comes before the position and there is no height; a width
  // too small for the value labels gives a scroll bar 100 wide. The name is
  // not kept.
  kvSlider(kvGenericPanel* panel, kvCommandFunction function, const char* label, int16_t value, int16_t minimum,
           int16_t maximum, int width, int x = -1, int y = -1, int32_t style = 0, const char* name = nullptr);
  // Destroys the value labels and the label window and leaves the slider
  // table.
  ~kvSlider() override;

  void GetSize(int* width, int* height) override;
  void GetPosition(int* x, int* y) override;
  // Lays out the label, the value, the minimum, the scroll bar and the
  // maximum on one row (the label on its own row above in the vertical
  // label position); the height is not used.
  void SetSize(int x, int y, int width, int height) override;
  // Moves every window of the slider without resizing it.
  void Centre(int direction) override;
  char* GetLabel() override;
  void SetLabel(const char* text) override;
  void SetColour1(kvColour* colour) override;
  void SetColour2(kvColour* colour) override;
  void SetColour3(kvColour* colour) override;
  int16_t GetValue() override;
  void SetValue(int16_t value) override;

  // A step of the scroll bar: a line, a page, or the dragged thumb; steps
  // that change nothing or leave the range are refused.
  void Scroll(int code, int thumbPosition);

  HWND labelWindow = 0;
  HWND minimumLabel = 0;
  HWND maximumLabel = 0;
  HWND valueLabel = 0;
  int16_t minimum = 0;
  int16_t maximum = 0;
  int16_t pageStep = 0;
};

// The sliders by their scroll bars' handles.
kvList& kvSliderTable();
