// The library's message box over the system's.
#include <string>
#include <vector>

#include "kvmsgbox.h"
#include "kvtest.h"

namespace {

class MessageBoxes : public LibraryTest {
 protected:
  // The style the system's message box was asked for in the last call.
  static long LastStyle() {
    long style = -1;
    for (const std::string& line : w16::TakeTrace()) {
      if (line.rfind("MessageBox(", 0) == 0) style = std::stol(line.substr(line.rfind(", ") + 2));
    }
    return style;
  }
};

TEST_F(MessageBoxes, StyleBitsChooseTheButtonsAndTheIcon) {
  struct Case {
    int32_t style;
    UINT type;
  } cases[] = {
      {0, MB_OK},
      {1, MB_OK},
      {3, MB_OK},  // OK wins over Yes and No
      {5, MB_OKCANCEL},
      {2, MB_YESNO},
      {6, MB_YESNOCANCEL},
      {4, MB_OK},
      {1 | 32 | 64, MB_OK | MB_ICONEXCLAMATION},
      {64 | 128, MB_OK | MB_ICONHAND},
      {128 | 256, MB_OK | MB_ICONASTERISK},
      {2 | 128, MB_YESNO | MB_ICONQUESTION},
  };
  w16::SetTrace(true);
  for (const Case& c : cases) {
    w16::TakeTrace();
    ShowMessageBox("text", "caption", c.style, nullptr, -1, -1);
    EXPECT_EQ(LastStyle(), c.type | MB_TASKMODAL) << c.style;
  }

  // With a parent window the box is owned by it and not task-modal.
  TestWindow parent;
  RecordingSysWindow sys;
  sys.Create(nullptr, "kvFrameClass", &parent, "parent", 0, 0, 100, 100, WS_OVERLAPPEDWINDOW, nullptr, 0);
  parent.sysWindow = &sys;
  w16::TakeTrace();
  ShowMessageBox("text", "caption", 2, &parent, -1, -1);
  EXPECT_EQ(LastStyle(), MB_YESNO);
  w16::SetTrace(false);
  sys.Detach();
  parent.sysWindow = nullptr;
}

TEST_F(MessageBoxes, AnswersAreTheLibrarysCodes) {
  ASSERT_TRUE(w16::LoadScript("msgbox ok\nmsgbox cancel\nmsgbox yes\nmsgbox no\nmsgbox retry\n"));
  std::vector<int> answers;
  for (int i = 0; i < 5; i++) answers.push_back(ShowMessageBox("q", "c", 6, nullptr, -1, -1));
  EXPECT_EQ(answers, (std::vector<int>{1, 4, 8, 16, 1}));
  std::vector<std::string> events = w16::TakeEvents();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0], "MessageBox \"c\" \"q\" -> 1");
}

}  // namespace
