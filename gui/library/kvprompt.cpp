// Prompt dialogs: the prompt dialog, its message lines, the buttons'
// actions, the shared answer record and the prompts themselves.
#include "kvprompt.h"

#include <string>
#include <vector>

#include "kvbutton.h"
#include "kvlistbox.h"
#include "kvtext.h"
#include "kvtypetree.h"
#include "kvutils.h"

namespace {

// The answer record, whose copies go with the program.
struct AnswerRecord {
  kvPromptAnswer answer;
  AnswerRecord() = default;
  AnswerRecord(const AnswerRecord&) = delete;
  AnswerRecord& operator=(const AnswerRecord&) = delete;
  ~AnswerRecord() {
    delete[] answer.text;
    delete[] answer.string;
  }
};

void Replace(char*& kept, const char* text) {
  delete[] kept;
  kept = DuplicateString(text);
}

}  // namespace

kvPromptAnswer& kvPromptAnswers() {
  static AnswerRecord record;
  return record.answer;
}

// ---- the prompt dialog ----

kvPromptDialog::kvPromptDialog(kvGenericWindow* parentWindow, const char* title, bool isModal, int x, int y,
                               int width, int height, int32_t styleBits)
    : kvDialogBox(parentWindow, title, isModal, x, y, width, height, styleBits, "dialogBox") {
  kvPromptAnswers().code = kvANSWER_CANCEL;
}

kvPromptDialog::~kvPromptDialog() {
  if (deleted) *deleted = true;
}

bool kvPromptDialog::OnClose() { return true; }

// A handler may delete the entry field or the list; OK then answers as if
// nothing was entered or selected.
void kvPromptDialog::RemoveChild(kvGenericWindow* child) {
  if (child && child == textItem) {
    textItem = nullptr;
    textGone = true;
  }
  if (child && child == listBox) {
    listBox = nullptr;
    listGone = true;
  }
  kvDialogBox::RemoveChild(child);
}

namespace {

// The prompt dialog that holds the button.
kvPromptDialog* PromptOf(kvGenericWindow* button) {
  for (kvGenericWindow* window = button ? button->GetParent() : nullptr; window; window = window->GetParent()) {
    if (TypeDescendsFrom(window->kindId, kvKIND_DIALOG_BOX)) return dynamic_cast<kvPromptDialog*>(window);
  }
  return nullptr;
}

// Every button hides its prompt, which ends the modal loop; the prompt
// call deletes the prompt once the loop has returned.
void EndPrompt(kvGenericWindow* button, int16_t code) {
  kvPromptDialog* prompt = PromptOf(button);
  if (!prompt) return;
  if (code != 0) kvPromptAnswers().code = code;
  prompt->Show(false);
}

void OkPressed(kvGenericWindow* button, kvCommandEvent*) {
  kvPromptDialog* prompt = PromptOf(button);
  if (!prompt) return;
  kvPromptAnswer& answer = kvPromptAnswers();
  if (prompt->textItem) {
    Replace(answer.text, prompt->textItem->GetValue());
  } else if (prompt->textGone) {
    Replace(answer.text, "");
  }
  if (kvListBox* list = prompt->listBox) {
    Replace(answer.string, list->GetStringSelection());
    answer.index = list->GetSelection();
    answer.clientData = answer.index >= 0 ? list->GetClientData(answer.index) : nullptr;
  } else if (prompt->listGone) {
    Replace(answer.string, nullptr);
    answer.index = -1;
    answer.clientData = nullptr;
  }
  EndPrompt(button, kvANSWER_OK);
}

void CancelPressed(kvGenericWindow* button, kvCommandEvent*) { EndPrompt(button, 0); }
void YesPressed(kvGenericWindow* button, kvCommandEvent*) { EndPrompt(button, kvANSWER_YES); }
void NoPressed(kvGenericWindow* button, kvCommandEvent*) { EndPrompt(button, kvANSWER_NO); }

// One message item for each line of the message (a message ending in a
// newline has a last, empty line), each followed by a new row.
std::vector<kvMessage*> AddMessageLines(kvPromptDialog* prompt, const char* message) {
  std::vector<kvMessage*> lines;
  if (!message || !*message) return lines;
  std::string text = message;
  for (size_t start = 0;;) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    lines.push_back(new kvMessage(prompt, line.c_str(), -1, -1, 0, "message"));
    prompt->NewLine();
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

void CentreLines(const std::vector<kvMessage*>& lines) {
  for (kvMessage* line : lines) line->Centre(1);
}

// A negative coordinate centres the prompt on the screen on that axis.
void Position(kvPromptDialog* prompt, int x, int y) {
  if (x < 0 && y < 0) {
    prompt->Centre(3);
  } else if (x < 0) {
    prompt->Centre(1);
  } else if (y < 0) {
    prompt->Centre(2);
  }
}

// OK (the default button) and Cancel.
void AddOkAndCancel(kvPromptDialog* prompt) {
  auto* ok = new kvButton(prompt, OkPressed, "OK", -1, -1, -1, -1, 0, "button");
  new kvButton(prompt, CancelPressed, "Cancel", -1, -1, -1, -1, 0, "button");
  ok->SetDefault();
}

// Shows the prompt until a button or the close box ends it; the prompt is
// gone afterwards (`deleted` is set when a handler deleted it).
void RunPrompt(kvPromptDialog* prompt, const bool& deleted) {
  prompt->Show(true);
  if (deleted) return;
  prompt->deleted = nullptr;
  delete prompt;
}

// Runs a choice prompt; true when OK was pressed.
bool RunChoicePrompt(const char* message, const char* caption, int count, const char* const* strings,
                     void* const* clientData, bool withData, kvGenericWindow* parent, int x, int y, bool centre,
                     int width, int height) {
  auto* prompt = new kvPromptDialog(parent, caption, true, x, y, 300, 250, 8);
  bool deleted = false;
  prompt->deleted = &deleted;
  std::vector<kvMessage*> lines = AddMessageLines(prompt, message);
  prompt->NewLine();
  kvListBox* list;
  if (withData) {
    list = new kvListBox(prompt, nullptr, nullptr, kvLB_SINGLE, -1, -1, width, height, 0, nullptr, 0, "listBox");
    for (int i = 0; strings && i < count; i++) list->Append(strings[i], clientData ? clientData[i] : nullptr);
  } else {
    list = new kvListBox(prompt, nullptr, nullptr, kvLB_SINGLE, -1, -1, width, height, count, strings, 0, "listBox");
  }
  prompt->listBox = list;
  prompt->NewLine();
  AddOkAndCancel(prompt);
  prompt->Fit();
  if (centre) CentreLines(lines);
  Position(prompt, x, y);
  RunPrompt(prompt, deleted);
  return kvPromptAnswers().code == kvANSWER_OK;
}

}  // namespace

// ---- the prompts ----

char* PromptForText(const char* message, const char* caption, const char* defaultText, kvGenericWindow* parent,
                    int x, int y, bool centre) {
  auto* prompt = new kvPromptDialog(parent, caption, true, x, y, 500, 160, 8);
  bool deleted = false;
  prompt->deleted = &deleted;
  std::vector<kvMessage*> lines = AddMessageLines(prompt, message);
  prompt->NewLine();
  auto* text = new kvText(prompt, nullptr, nullptr, defaultText, -1, -1, 320, -1, 0, "text");
  prompt->textItem = text;
  prompt->NewLine();
  AddOkAndCancel(prompt);
  // Taking the focus runs the handlers of the window that loses it, which
  // may delete the parent and the prompt with it: the prompt is cancelled.
  text->SetFocus();
  if (deleted) return nullptr;
  prompt->Fit();
  prompt->Centre(1);
  if (centre) CentreLines(lines);
  Position(prompt, x, y);
  RunPrompt(prompt, deleted);
  return kvPromptAnswers().code == kvANSWER_OK ? kvPromptAnswers().text : nullptr;
}

char* PromptForChoice(const char* message, const char* caption, int count, const char* const* strings,
                      kvGenericWindow* parent, int x, int y, bool centre, int width, int height) {
  if (!RunChoicePrompt(message, caption, count, strings, nullptr, false, parent, x, y, centre, width, height))
    return nullptr;
  return kvPromptAnswers().string;
}

int PromptForChoiceIndex(const char* message, const char* caption, int count, const char* const* strings,
                         kvGenericWindow* parent, int x, int y, bool centre, int width, int height) {
  if (!RunChoicePrompt(message, caption, count, strings, nullptr, false, parent, x, y, centre, width, height))
    return -1;
  return kvPromptAnswers().index;
}

void* PromptForChoiceData(const char* message, const char* caption, int count, const char* const* strings,
                          void* const* clientData, kvGenericWindow* parent, int x, int y, bool centre, int width,
                          int height) {
  if (!RunChoicePrompt(message, caption, count, strings, clientData, true, parent, x, y, centre, width, height))
    return nullptr;
  return kvPromptAnswers().string ? kvPromptAnswers().clientData : nullptr;
}

int ShowLibraryMessageBox(const char* message, const char* caption, int32_t style, kvGenericWindow* parent, int x,
                          int y) {
  auto* prompt = new kvPromptDialog(parent, caption, true, x, y, 500, 500, 8);
  bool deleted = false;
  prompt->deleted = &deleted;
  std::vector<kvMessage*> lines = AddMessageLines(prompt, message);
  prompt->NewLine();
  kvButton* yes = nullptr;
  kvButton* ok = nullptr;
  int buttons = 0;
  if (style & 2) {
    yes = new kvButton(prompt, YesPressed, "Yes", -1, -1, -1, -1, 0, "button");
    new kvButton(prompt, NoPressed, "No", -1, -1, -1, -1, 0, "button");
    buttons += 2;
  }
  if (style & 1) {
    ok = new kvButton(prompt, OkPressed, "OK", -1, -1, -1, -1, 0, "button");
    buttons++;
  }
  if (style & 4) {
    new kvButton(prompt, CancelPressed, "Cancel", -1, -1, -1, -1, 0, "button");
    buttons++;
  }
  if (ok) {
    ok->SetDefault();
  } else if (yes) {
    yes->SetDefault();
  }
  prompt->Fit();
  if (style & 512) CentreLines(lines);
  if (ok && buttons == 1) ok->Centre(1);
  Position(prompt, x, y);
  RunPrompt(prompt, deleted);
  return kvPromptAnswers().code;
}
