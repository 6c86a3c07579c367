// Radio boxes: a group frame showing the label, holding automatic radio
// buttons laid out in rows (or, with the vertical label position, in
// columns), one of them selected. The buttons' control ids are the item's
// further control ids, so their clicks reach the radio box.
#pragma once

#include <cstdint>

#include "kvitem.h"

class kvBitmap;

class kvGenericRadioBox : public kvItem {
 public:
  kvGenericRadioBox();
  kvGenericRadioBox(kvGenericPanel* panel, kvCommandFunction function);

  // Selects the event's index, then processes the command.
  int16_t Command(kvCommandEvent* event) override;
  int16_t ProcessCommand(kvCommandEvent* event) override;
  using kvItem::Enable;
  using kvItem::Show;
  // The first button whose caption is exactly the text; -1 when none.
  virtual int16_t FindString(const char* text) = 0;
  // An index out of range is ignored; no command is made.
  virtual void SetSelection(int16_t index) = 0;
  virtual int16_t GetSelection() = 0;
  virtual char* GetStringSelection();
  virtual int16_t SetStringSelection(const char* text);
  virtual int16_t Number();
  // The caption of a button in the scratch buffer; "" out of range.
  virtual char* GetString(int16_t index) = 0;
  // A negative index: the whole item; an index out of range: nothing.
  virtual void Enable(int16_t index, bool enable) = 0;
  virtual void Show(int16_t index, bool show) = 0;

  int16_t count = 0;
};

class kvRadioBox : public kvGenericRadioBox {
 public:
  kvRadioBox();
  // m buttons a row (a column with the vertical label position), all of
  // them in one when m is 0. The first button is selected. A radio box
  // without buttons is refused: it makes no windows and stays out of the
  // panel (its maker deletes it).
  kvRadioBox(kvGenericPanel* panel, kvCommandFunction function, const char* label, int x, int y, int width,
             int height, int n, const char* const* texts, int m = 0, int32_t style = 0, const char* name = nullptr);
  // Buttons captioned "Toggle0", "Toggle1", ... sized as the bitmaps, which
  // are not shown.
  kvRadioBox(kvGenericPanel* panel, kvCommandFunction function, const char* label, int x, int y, int width,
             int height, int n, kvBitmap* const* bitmaps, int m = 0, int32_t style = 0, const char* name = nullptr);
  ~kvRadioBox() override;

  void GetSize(int* width, int* height) override;
  void GetPosition(int* x, int* y) override;
  void SetSize(int x, int y, int width, int height) override;
  // To the first button.
  void SetFocus() override;
  // The radio box has no label window (the frame shows the label): null.
  char* GetLabel() override;
  void SetLabel(const char* text) override;
  // The frame and every button.
  void Show(bool show) override;
  int16_t HandleItemCommand(int16_t notification, int16_t id) override;
  void SetColour1(kvColour* colour) override;
  void SetColour2(kvColour* colour) override;
  void SetColour3(kvColour* colour) override;
  int16_t FindString(const char* text) override;
  void SetSelection(int16_t index) override;
  int16_t GetSelection() override;
  char* GetString(int16_t index) override;
  void Enable(int16_t index, bool enable) override;
  void Show(int16_t index, bool show) override;
  using kvGenericRadioBox::Enable;

  // A new copy of a button's caption (at most 299 characters; the caller
  // frees it); null out of range.
  char* GetButtonLabel(int index);
  // A new caption, by which the button is sized again.
  void SetButtonLabel(int index, const char* text);
  // Bitmaps are not shown: does nothing.
  void SetButtonBitmap(int index, kvBitmap* bitmap);

  HWND labelWindow = 0;
  int16_t selection = -1;
  HWND* buttons = nullptr;
  int16_t buttonsPerLine = 0;
  int32_t style = 0;
  int16_t* fixedWidths = nullptr;
  int16_t* fixedHeights = nullptr;

 private:
  // Captions or bitmaps (the one not used is null).
  void Create(kvCommandFunction function, const char* label, int x, int y, int width, int height, int n,
              const char* const* texts, kvBitmap* const* bitmaps, int m);
};
