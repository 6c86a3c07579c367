// String-list items: the choice (a drop-down list from which one string is
// picked) and the list box (a scrolling list with single, multiple or
// extended selection and a client value per string). Both have an optional
// label window and keep their own count of strings, which follows only the
// item's own operations and only the changes the control accepted.
#pragma once

#include <cstdint>

#include "kvitem.h"

class kvGenericChoice : public kvItem {
 public:
  kvGenericChoice();
  kvGenericChoice(kvGenericPanel* panel, kvCommandFunction function);

  // Selects the event's index, then processes the command.
  int16_t Command(kvCommandEvent* event) override;
  int16_t ProcessCommand(kvCommandEvent* event) override;
  // The new string's index, or the control's refusal (CB_ERR).
  virtual int32_t Append(const char* text) = 0;
  virtual void Clear() = 0;
  // -1 when nothing is selected.
  virtual int16_t GetSelection() = 0;
  virtual void SetSelection(int16_t index) = 0;
  // The index of the string equal to the text (letter case aside); -1 when
  // none.
  virtual int16_t FindString(const char* text) = 0;
  // The selected string in the scratch buffer; null when none.
  virtual char* GetStringSelection();
  // 0 when no string is equal to the text.
  virtual int16_t SetStringSelection(const char* text);
  // In the scratch buffer; "" for an index without a string.
  virtual char* GetString(int16_t index) = 0;

  int32_t count = 0;
};

class kvChoice : public kvGenericChoice {
 public:
  kvChoice();
  // The first string is selected. A negative width fits the widest
  // string; a negative height opens to the strings (at most 10), a
  // positive one is the height of a row. The name is not kept.
  kvChoice(kvGenericPanel* panel, kvCommandFunction function, const char* label, int x, int y, int width, int height,
           int n, const char* const* texts, int32_t style = 0, const char* name = nullptr);
  ~kvChoice() override;

  void GetSize(int* width, int* height) override;
  void GetPosition(int* x, int* y) override;
  void SetSize(int x, int y, int width, int height) override;
  // Moves the label and the field without resizing them (SetSize would take
  // the whole width as the field's and the field's height as a row's).
  void Centre(int direction) override;
  char* GetLabel() override;
  void SetLabel(const char* text) override;
  // A change of the selection is a command with the index and a copy of the
  // string.
  int16_t HandleItemCommand(int16_t notification, int16_t id) override;
  void SetColour1(kvColour* colour) override;
  void SetColour2(kvColour* colour) override;
  void SetColour3(kvColour* colour) override;
  int32_t Append(const char* text) override;
  void Clear() override;
  int16_t GetSelection() override;
  void SetSelection(int16_t index) override;
  int16_t FindString(const char* text) override;
  char* GetString(int16_t index) override;

  HWND labelWindow = 0;
};

// Selection modes of list boxes; 8 added keeps the scroll bar shown.
enum : int16_t {
  kvLB_SINGLE = 0,
  kvLB_MULTIPLE = 1,
  kvLB_EXTENDED = 2,
  kvLB_ALWAYS_SCROLLBAR = 8,
};

class kvGenericListBox : public kvItem {
 public:
  kvGenericListBox();
  kvGenericListBox(kvGenericPanel* panel, kvCommandFunction function);
  // Frees the selection array.
  ~kvGenericListBox() override;

  // With the event's extra integer set, selects the event's index and
  // processes the command; with it 0, only deselects the index.
  int16_t Command(kvCommandEvent* event) override;
  int16_t ProcessCommand(kvCommandEvent* event) override;
  // The control's answer to setting the client value (LB_ERR when the
  // string was refused).
  virtual int32_t Append(const char* text, void* clientData) = 0;
  // The new string's index, or the control's refusal.
  virtual int32_t Append(const char* text) = 0;
  // Adds the strings with the control hidden; returns n.
  virtual int SetStrings(int n, const char* const* texts) = 0;
  // The index of the string equal to the text (letter case aside); -1 when
  // none.
  virtual int16_t FindString(const char* text) = 0;
  virtual void Clear() = 0;
  // Selects (or, with select 0, deselects) the string; in single mode a
  // deselection leaves nothing selected.
  virtual void SetSelection(int16_t index, bool select) = 0;
  virtual void* GetClientData(int16_t index) = 0;
  virtual void Deselect(int16_t index) = 0;
  // The selected index; -1 when none and always in the multiple modes.
  // Frees the selection array.
  virtual int16_t GetSelection() = 0;
  virtual char* GetStringSelection();
  virtual int16_t SetStringSelection(const char* text);
  // Positive when the string is selected.
  virtual int16_t Selected(int16_t index) = 0;
  // The library's own count.
  virtual int32_t Number();
  virtual void Delete(int16_t index) = 0;
  // The selected indices in ascending order in an array the list box owns
  // (valid until the next GetSelections or GetSelection); 0 when none, the
  // out argument then untouched.
  virtual int16_t GetSelections(int16_t** indices) = 0;
  // In the scratch buffer; "" for an index without a string.
  virtual char* GetString(int16_t index) = 0;
  // The index of the string, now the first one visible; -1 when absent.
  virtual int16_t ScrollToString(const char* text) = 0;
  virtual void ScrollToIndex(int16_t index) = 0;

  // True in the multiple and extended modes.
  bool MultipleSelection() const { return selectionMode != kvLB_SINGLE; }

  int32_t count = 0;
  int16_t* selections = nullptr;
  int16_t selectionMode = kvLB_SINGLE;
};

class kvListBox : public kvGenericListBox {
 public:
  kvListBox();
  // The mode is a selection mode, with kvLB_ALWAYS_SCROLLBAR added to keep
  // the scroll bar; mode 0 selects the first string. A width of 0 or below
  // is 200, a height 80. The name is not kept.
  kvListBox(kvGenericPanel* panel, kvCommandFunction function, const char* label, int16_t mode, int x, int y,
            int width, int height, int n, const char* const* texts, int32_t style = 0, const char* name = nullptr);
  ~kvListBox() override;

  void GetSize(int* width, int* height) override;
  void GetPosition(int* x, int* y) override;
  void SetSize(int x, int y, int width, int height) override;
  // Moves the label and the list without resizing them.
  void Centre(int direction) override;
  char* GetLabel() override;
  void SetLabel(const char* text) override;
  // A change of the selection is a command with the first selected index,
  // a copy of its string and its client value; a double click is the
  // panel's default action.
  int16_t HandleItemCommand(int16_t notification, int16_t id) override;
  void SetColour1(kvColour* colour) override;
  void SetColour2(kvColour* colour) override;
  void SetColour3(kvColour* colour) override;
  int32_t Append(const char* text, void* clientData) override;
  int32_t Append(const char* text) override;
  int SetStrings(int n, const char* const* texts) override;
  int16_t FindString(const char* text) override;
  void Clear() override;
  void SetSelection(int16_t index, bool select) override;
  void* GetClientData(int16_t index) override;
  void Deselect(int16_t index) override;
  int16_t GetSelection() override;
  int16_t Selected(int16_t index) override;
  void Delete(int16_t index) override;
  int16_t GetSelections(int16_t** indices) override;
  char* GetString(int16_t index) override;
  int16_t ScrollToString(const char* text) override;
  void ScrollToIndex(int16_t index) override;

  HWND labelWindow = 0;
};
