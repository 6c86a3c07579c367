// Prompt dialogs: modal prompts built from the library's own classes: a
// text prompt, three single-choice prompts over a list box (answering with
// the chosen string, its index or its client data) and the library's own
// message dialog. Each prompt fills a prompt dialog with its message lines
// and items, sizes and centres it, shows it modally and answers what the
// pressed button recorded in the shared answer record.
#pragma once

#include <cstdint>

#include "kvdialog.h"

class kvListBox;
class kvText;

class kvPromptDialog : public kvDialogBox {
 public:
  // Modal or not; the style is not used. Sets the answer code to Cancel.
  kvPromptDialog(kvGenericWindow* parent, const char* title, bool modal, int x, int y, int width, int height,
                 int32_t style);
  ~kvPromptDialog() override;

  // The close box hides and deletes the prompt.
  bool OnClose() override;
  // Forgets the entry field or the list when it leaves.
  void RemoveChild(kvGenericWindow* child) override;

  // The entry field of a text prompt and the list of a choice prompt (not
  // owned: they are the dialog's items).
  kvText* textItem = nullptr;
  kvListBox* listBox = nullptr;
  // Set when a handler deleted the entry field or the list.
  bool textGone = false;
  bool listGone = false;
  // Set when the prompt is deleted, for the prompt call that waits on it.
  bool* deleted = nullptr;
};

// Answer codes.
enum : int16_t { kvANSWER_OK = 1, kvANSWER_CANCEL = 4, kvANSWER_YES = 8, kvANSWER_NO = 16 };

// What the last prompt's buttons recorded, shared by all prompts. The texts
// are private copies that stay until the next OK of any prompt.
struct kvPromptAnswer {
  int16_t code = kvANSWER_CANCEL;
  char* text = nullptr;
  char* string = nullptr;
  int16_t index = -1;
  void* clientData = nullptr;
};
kvPromptAnswer& kvPromptAnswers();

// The text entered when OK was pressed, else null. A negative x or y centres
// the prompt on that axis; it is always centred horizontally.
char* PromptForText(const char* message, const char* caption, const char* defaultText, kvGenericWindow* parent,
                    int x = -1, int y = -1, bool centre = true);
// The string selected when OK was pressed, else null.
char* PromptForChoice(const char* message, const char* caption, int count, const char* const* strings,
                      kvGenericWindow* parent, int x = -1, int y = -1, bool centre = true, int width = -1,
                      int height = -1);
// The index selected when OK was pressed (-1 when none), else -1.
int PromptForChoiceIndex(const char* message, const char* caption, int count, const char* const* strings,
                         kvGenericWindow* parent, int x = -1, int y = -1, bool centre = true, int width = -1,
                         int height = -1);
// The client data of the entry selected when OK was pressed, else null.
void* PromptForChoiceData(const char* message, const char* caption, int count, const char* const* strings,
                          void* const* clientData, kvGenericWindow* parent, int x = -1, int y = -1,
                          bool centre = true, int width = -1, int height = -1);
// The library's message dialog with the buttons of the style bits (1 OK,
// 2 Yes and No, 4 Cancel; 512 centres the lines); answers the code of the
// button pressed, Cancel when it was closed.
int ShowLibraryMessageBox(const char* message, const char* caption, int32_t style, kvGenericWindow* parent,
                          int x = -1, int y = -1);
