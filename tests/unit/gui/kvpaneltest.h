// Test helpers for panels and their items: a frame holding a panel, the
// commands items hand to their command function, and an application that
// runs scripted input through the library's message loop (so panels get
// their dialog keys).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvevent.h"
#include "kvpanel.h"
#include "kvwintest.h"

// The commands that reached a command function, as "type:int:string".
inline std::vector<std::string>& NotedCommands() {
  static std::vector<std::string> commands;
  return commands;
}

inline void NoteCommand(kvGenericWindow*, kvCommandEvent* event) {
  NotedCommands().push_back(std::to_string(event->eventType) + ":" + std::to_string(event->commandInt) + ":" +
                            (event->commandString ? event->commandString : "(null)"));
}

inline std::vector<std::string> TakeCommands() {
  std::vector<std::string> out;
  out.swap(NotedCommands());
  return out;
}

// A panel whose focus handler deletes one item of its own: hiding a focused
// item hands the focus to the panel, so the item may go while it is busy.
template <class Item>
class DeletingPanel : public kvPanel {
 public:
  using kvPanel::kvPanel;
  void OnSetFocus() override {
    delete victim;
    victim = nullptr;
  }
  Item* victim = nullptr;
};

// A shown frame at the screen's corner with a panel filling its client
// area; the library's message loop takes the scripted input.
class PanelTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    TakeCommands();
    app = new ScriptedApp();
    frame = new NotingFrame(nullptr, "Form", 0, 0, 600, 450);
    panel = new kvPanel(frame, 0, 0, 560, 400);
    frame->Show(true);
  }
  void TearDown() override {
    delete frame;
    delete app;
    LibraryTest::TearDown();
  }
  // Carries out the script through the application's loop.
  void Run(const std::string& script) {
    ASSERT_TRUE(w16::LoadScript(script));
    RunInput(app);
  }
  static std::string Id(kvItem* item) {
    std::string id = std::to_string(item->controlId);
    id.insert(id.begin(), '#');
    return id;
  }
  HWND PanelHandle() const { return panel->GetSysWindow()->hwnd; }

  ScriptedApp* app = nullptr;
  NotingFrame* frame = nullptr;
  kvPanel* panel = nullptr;
};

// Position and size of a window object, for comparisons.
inline std::vector<int> Placement(kvGenericWindow* window) {
  int x = 0, y = 0, width = 0, height = 0;
  window->GetPosition(&x, &y);
  window->GetSize(&width, &height);
  return {x, y, width, height};
}

// A window's rectangle in its parent's client coordinates.
inline std::vector<int> ChildRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  POINT corner{r.left, r.top};
  ScreenToClient(GetParent(window), &corner);
  return {corner.x, corner.y, r.right - r.left, r.bottom - r.top};
}
