// Events: mouse and key event queries, command events and their text form,
// the hooks and the registry.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "kvevent.h"

namespace {

// Checks mouse, key and command events through their fields, queries and stream forms, then the
// hook lists and the registry that the process shares. The early tests build events on the stack,
// set fields directly and query them, while the text and number tests need just string streams.
// The hook tests register small functions that append a letter to one shared string, run a list,
// and compare both the answer and the letters, so the order is checked too. Their fixture clears
// that string first and empties the lists last, because a hook left behind would run in the next
// test.
kvMouseEvent Mouse(int16_t type, bool left = false, bool middle = false, bool right = false) {
  kvMouseEvent e(type);
  e.leftDown = left;
  e.middleDown = middle;
  e.rightDown = right;
  return e;
}

TEST(MouseEvent, ButtonQueriesFollowTheType) {
  struct Case {
    int16_t type;
    int button;  // the button the type belongs to, 0 for none
    char what;   // 'd' down, 'u' up, 'c' double click, 'm' motion, 'e' enter, 'l' leave
  } cases[] = {
      {10030, 1, 'd'}, {10031, 1, 'u'}, {10039, 1, 'c'}, {10032, 2, 'd'}, {10033, 2, 'u'}, {10040, 2, 'c'},
      {10034, 3, 'd'}, {10035, 3, 'u'}, {10041, 3, 'c'}, {10036, 0, 'm'}, {10037, 0, 'e'}, {10038, 0, 'l'},
  };
  for (const Case& c : cases) {
    kvMouseEvent e = Mouse(c.type);
    SCOPED_TRACE(c.type);
    EXPECT_EQ(e.eventClass, 27);
    EXPECT_EQ(e.kindId, 0);
    // Asking about each button also catches a query that matches too much: for 10033, ButtonUp(2)
    // and Button(2) are true while ButtonUp(1) and ButtonDown(2) must stay false.
    for (int b = 1; b <= 3; b++) {
      EXPECT_EQ(e.ButtonDown(b), c.button == b && c.what == 'd');
      EXPECT_EQ(e.ButtonUp(b), c.button == b && c.what == 'u');
      EXPECT_EQ(e.ButtonDClick(b), c.button == b && c.what == 'c');
      EXPECT_EQ(e.Button(b), c.button == b);
    }
    // -1 stands for any button, so 10030, 10032 and 10034 all answer ButtonDown(-1) with true.
    EXPECT_EQ(e.ButtonDown(-1), c.what == 'd');
    EXPECT_EQ(e.ButtonUp(-1), c.what == 'u');
    EXPECT_EQ(e.ButtonDClick(-1), c.what == 'c');
    EXPECT_EQ(e.IsButton(), c.button != 0);
    // Numbers outside 1 to 3 match no button; 0 and 4 are not wildcards as -1 is above.
    EXPECT_FALSE(e.Button(4));
    EXPECT_FALSE(e.Button(0));
    EXPECT_EQ(e.LeftDown(), c.type == 10030);
    EXPECT_EQ(e.MiddleUp(), c.type == 10033);
    EXPECT_EQ(e.RightDClick(), c.type == 10041);
    EXPECT_EQ(e.Moving(), c.what == 'm');
    EXPECT_EQ(e.Entering(), c.what == 'e');
    EXPECT_EQ(e.Leaving(), c.what == 'l');
    EXPECT_FALSE(e.Dragging());  // no button is down
  }
}

TEST(MouseEvent, DraggingIsMotionWithAButtonDown) {
  kvMouseEvent drag = Mouse(10036, false, false, true);
  EXPECT_TRUE(drag.Dragging());
  EXPECT_TRUE(drag.RightIsDown());
  // ButtonIsDown reads the button flags, not the event type: 3 is the right button, -1 any of
  // them, and an unknown number such as 7 is false.
  EXPECT_TRUE(drag.ButtonIsDown(3));
  EXPECT_TRUE(drag.ButtonIsDown(-1));
  EXPECT_FALSE(drag.ButtonIsDown(1));
  EXPECT_FALSE(drag.ButtonIsDown(7));
  // A button flag without the motion type is not a drag: 10034 is the right press itself.
  kvMouseEvent pressed = Mouse(10034, false, false, true);
  EXPECT_FALSE(pressed.Dragging());
  EXPECT_TRUE(Mouse(10036, false, true).Dragging());
  EXPECT_TRUE(Mouse(10036, true).LeftIsDown());

  kvMouseEvent at = Mouse(10030);
  at.x = 1.5f;
  at.y = -2.0f;
  // The key flags count as set for any nonzero value, so 8 must come out as true.
  at.controlDown = 8;
  float x = 0, y = 0;
  at.Position(&x, &y);
  EXPECT_EQ(x, 1.5f);
  EXPECT_EQ(y, -2.0f);
  EXPECT_TRUE(at.ControlDown());
  EXPECT_FALSE(at.ShiftDown());
}

TEST(KeyEvent, CarriesCodeFlagsAndPosition) {
  kvKeyEvent key(10050);
  EXPECT_EQ(key.eventClass, 29);
  EXPECT_EQ(key.KeyCode(), 0);
  key.keyCode = 99;
  key.controlDown = 1;
  key.x = 4;
  key.y = 5;
  EXPECT_EQ(key.KeyCode(), 99);
  EXPECT_TRUE(key.ControlDown());
  EXPECT_FALSE(key.ShiftDown());
  // Left without a value on purpose, so the sum 4 + 5 = 9 holds only if Position writes both.
  float x, y;
  key.Position(&x, &y);
  EXPECT_EQ(x + y, 9.0f);
  std::stringstream s;
  // Key events have no text form: both calls answer 0 and the stream stays empty.
  EXPECT_EQ(key.WriteTo(s), 0);
  EXPECT_EQ(key.ReadFrom(s), 0);
  EXPECT_EQ(s.str(), "");
}

TEST(CommandEvent, AccessorsAndTextForms) {
  char text[] = "say \"hi\"";
  kvCommandEvent typed(10007);
  EXPECT_EQ(typed.eventClass, 30);
  // The event just points at the local array, which must therefore outlive its use and is not
  // freed.
  typed.commandString = text;
  typed.commandInt = 3;
  // 70000 does not fit in 16 bits; cut down on its way it would come back as 4464.
  typed.extraLong = 70000;
  EXPECT_STREQ(typed.GetString(), text);
  EXPECT_EQ(typed.GetSelection(), 3);
  EXPECT_EQ(typed.Checked(), 3);
  EXPECT_EQ(typed.GetExtraLong(), 70000);

  std::stringstream out;
  EXPECT_EQ(typed.WriteTo(out), 1);
  // The text gets outer quotes and a backslash before each inner quote, so 8 characters become 12.
  EXPECT_EQ(out.str(), "\"say \\\"hi\\\"\"");

  kvCommandEvent read(10007);
  std::istringstream in(" \t\n" + out.str());
  EXPECT_EQ(read.ReadFrom(in), 1);
  EXPECT_STREQ(read.commandString, "say \"hi\"");
  // ReadFrom allocated this string, and the reader has to free it with delete[].
  delete[] read.commandString;

  kvCommandEvent button(10001);
  std::stringstream none;
  // Type 10001 carries no text yet answers 1 both ways, so 1 does not mean that something was
  // written; type 10004 answers 0.
  EXPECT_EQ(button.WriteTo(none), 1);
  EXPECT_EQ(button.ReadFrom(none), 1);
  EXPECT_EQ(none.str(), "");
  kvCommandEvent choice(10004);
  EXPECT_EQ(choice.WriteTo(none), 0);
  EXPECT_EQ(choice.ReadFrom(none), 0);
}

TEST(QuotedText, ReadingStopsAtTheQuoteOrTheLimit) {
  char* copy = nullptr;
  std::istringstream unquoted("  plain");
  EXPECT_EQ(ReadQuotedEventText(unquoted, &copy), 0);
  EXPECT_EQ(unquoted.get(), 'p');  // nothing past the blanks was taken

  // Between its quotes the stream holds a\b\"c. The first backslash stands before b and stays, the
  // second stands before a quote and goes, so six characters become five.
  std::istringstream backslashes("\"a\\b\\\"c\" rest");
  EXPECT_EQ(ReadQuotedEventText(backslashes, &copy), 1);
  EXPECT_STREQ(copy, "a\\b\"c");  // only a backslash before a quote is dropped
  delete[] copy;

  // The end of the stream closes the text just as a quote would, and the answer is still 1.
  std::istringstream unterminated("\"abc");
  EXPECT_EQ(ReadQuotedEventText(unterminated, &copy), 1);
  EXPECT_STREQ(copy, "abc");
  delete[] copy;

  std::string longText(1500, 'x');
  std::istringstream tooLong("\"" + longText + "\"");
  EXPECT_EQ(ReadQuotedEventText(tooLong, &copy), 1);
  EXPECT_EQ(std::string(copy), std::string(999, 'x'));
  delete[] copy;

  // A text of 999 characters is read whole with its closing quote; after
  // 1000 characters reading stops, so the closing quote stays behind.
  struct {
    size_t length;
    int next;
  } limits[] = {{999, ' '}, {1000, '"'}};
  for (const auto& limit : limits) {
    // Room for the opening quote, the text, and the six characters of the closing quote, a blank
    // and "rest": length + 7.
    std::string input(limit.length + 7, 'y');
    input.front() = '"';
    input.replace(limit.length + 1, 6, "\" rest");
    std::istringstream in(input);
    EXPECT_EQ(ReadQuotedEventText(in, &copy), 1);
    EXPECT_EQ(std::string(copy), std::string(999, 'y')) << limit.length;
    // With 999 characters the closing quote is consumed and the blank comes next. With 1000 the
    // last y is taken from the stream but not kept, and the quote comes next.
    EXPECT_EQ(in.get(), limit.next) << limit.length;
    delete[] copy;
  }
}

TEST(EventStreams, NumbersAndBlanks) {
  std::stringstream s;
  WriteEventShort(s, -12);
  // Without a blank the two numbers would run together as -12123456; the readers below skip it
  // themselves.
  WriteEventBlank(s);
  WriteEventLong(s, 123456);
  WriteEventBlank(s);
  WriteEventFloat(s, 2.5f);
  EXPECT_EQ(s.str(), "-12 123456 2.5");
  int16_t a = 0;
  int32_t b = 0;
  float c = 0;
  EXPECT_EQ(ReadEventShort(s, &a), 1);
  EXPECT_EQ(ReadEventLong(s, &b), 1);
  EXPECT_EQ(ReadEventFloat(s, &c), 1);
  EXPECT_EQ(a, -12);
  EXPECT_EQ(b, 123456);
  EXPECT_EQ(c, 2.5f);
  EXPECT_EQ(ReadEventShort(s, &a), 0);
}

// Hooks that note their calls and answer as told.
std::string calls;
// The answer 5 differs from the 1 that a stopped list gives, so the tests can tell the two apart.
int16_t HookA(kvEvent*, int16_t) { calls += "A"; return 5; }
int16_t HookB(kvEvent*, int16_t) { calls += "B"; return 0; }
int16_t HookC(kvEvent*, int16_t value) { calls += "C"; return value; }

class Hooks : public ::testing::Test {
 protected:
  void SetUp() override { calls.clear(); }
  void TearDown() override { CleanUpEvents(); }
};

TEST_F(Hooks, TheLastAnswerCountsUnlessAStopHookAnswers) {
  kvCommandEvent event(10001);
  EXPECT_EQ(CallCommandHooks(&event, true), 0);  // an empty list answers 0
  // After the hook come three flags: the before list rather than the after list, whether a nonzero
  // answer stops the list, and whether to add at the end rather than the front.
  AddEventHook(HookA, true, false, true);
  AddEventHook(HookB, true, false, true);
  EXPECT_EQ(CallCommandHooks(&event, true), 0);  // 5 without stop, then 0
  EXPECT_EQ(calls, "AB");

  calls.clear();
  AddEventHook(HookA, false, true, true);
  // B stands behind a stopping hook, so a missing letter B proves that the list ended early.
  AddEventHook(HookB, false, false, true);
  EXPECT_EQ(CallCommandHooks(&event, false), 1);  // A stops the list with 1
  EXPECT_EQ(calls, "A");

  calls.clear();
  AddEventHook(HookC, true, false, false);  // at the front
  CallCommandHooks(&event, true);
  EXPECT_EQ(calls, "CAB");

  // Removal answers 1 when it finds the hook in the named list and 0 otherwise; C is in the before
  // list, so looking in the after list finds nothing.
  EXPECT_EQ(RemoveEventHook(HookA, true), 1);
  EXPECT_EQ(RemoveEventHook(HookA, true), 0);
  EXPECT_EQ(RemoveEventHook(HookC, false), 0);
  calls.clear();
  CallCommandHooks(&event, true);
  EXPECT_EQ(calls, "CB");
}

// A hook may remove itself or the next hook, or add one, while its list
// runs: a removed hook no longer runs, an added one waits for the next run.
int16_t HookRemovingItself(kvEvent*, int16_t) {
  calls += "R";
  // Takes away the entry being run and then the one due next, so the running list can rely on
  // neither to find its way on.
  RemoveEventHook(HookRemovingItself, true);
  RemoveEventHook(HookB, true);
  AddEventHook(HookC, true, false, true);
  return 0;
}

TEST_F(Hooks, AHookMayChangeTheListWhileItRuns) {
  kvCommandEvent event(10001);
  AddEventHook(HookRemovingItself, true, false, true);
  AddEventHook(HookB, true, false, true);
  AddEventHook(HookA, true, false, true);
  EXPECT_EQ(CallCommandHooks(&event, true), 5);
  EXPECT_EQ(calls, "RA");
  calls.clear();
  // The list is now A, C. The last answer is C's, which returns the value it was passed, here 0.
  EXPECT_EQ(CallCommandHooks(&event, true), 0);
  EXPECT_EQ(calls, "AC");
}

TEST_F(Hooks, GeneralHooksPassTheValue) {
  kvMouseEvent event(10030);
  AddGeneralHook(HookB);
  AddGeneralHook(HookC);
  EXPECT_EQ(CallGeneralHooks(&event, 7), 7);
  EXPECT_EQ(calls, "BC");
}

TEST_F(Hooks, RegistryAndCleanUp) {
  RegisterLibraryEvents();
  ASSERT_EQ(kvEventClasses().Number(), 3);
  struct Case {
    int16_t classId;
    const char* name;
  } cases[] = {{30, "command event"}, {27, "mouse event"}, {29, "keyboard event"}};
  for (const Case& c : cases) {
    kvNode* node = kvEventClasses().FindKey(c.classId);
    ASSERT_NE(node, nullptr) << c.classId;
    auto* record = static_cast<kvEventClassRecord*>(node->Payload());
    EXPECT_STREQ(record->name, c.name);
    kvEvent* made = record->creator(10050);  // each creator makes an event of its own class
    // 10050 is the type the key event test uses, yet the mouse and command creators accept it: a
    // creator does not match the type against its class.
    EXPECT_EQ(made->eventClass, c.classId);
    EXPECT_EQ(made->eventType, 10050);
    delete made;
  }
  ASSERT_EQ(kvEventTypes().Number(), 1);
  auto* type = static_cast<kvEventTypeRecord*>(kvEventTypes().Head()->Payload());
  EXPECT_EQ(type->typeId, 10001);
  EXPECT_EQ(type->classId, 30);
  EXPECT_STREQ(type->name, "ButtonCommand");

  AddGeneralHook(HookA);
  AddEventHook(HookA, true, false, true);
  AddEventHook(HookA, false, false, true);
  // Counted after the hooks are added, so the difference is the clean-up alone: three hooks, three
  // classes and one type make seven records, each with a list node.
  int32_t before = kvRootObject::LiveCount();
  CleanUpEvents();
  for (kvList* list : {&kvGeneralHooks(), &kvBeforeCommandHooks(), &kvAfterCommandHooks(), &kvEventClasses(),
                       &kvEventTypes()}) {
    EXPECT_EQ(list->Number(), 0);
  }
  EXPECT_EQ(kvRootObject::LiveCount(), before - 7 * 2);  // seven records and their nodes
}

}  // namespace
