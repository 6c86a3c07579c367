// Events: command, mouse and key events, the event hooks through which
// command processing can be intercepted, the registry of event classes and
// types, and the text form of events on character streams.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "kvlist.h"
#include "kvroot.h"

class kvGenericWindow;

// Event types.
enum : int16_t {
  kvEVENT_BUTTON_COMMAND = 10001,
  kvEVENT_CHECKBOX_COMMAND = 10002,
  kvEVENT_CHOICE_COMMAND = 10004,
  kvEVENT_LISTBOX_COMMAND = 10005,
  kvEVENT_TEXT_COMMAND = 10007,
  kvEVENT_MENU_COMMAND = 10009,
  kvEVENT_SLIDER_COMMAND = 10010,
  kvEVENT_RADIOBOX_COMMAND = 10011,
  kvEVENT_LEFT_DOWN = 10030,
  kvEVENT_LEFT_UP = 10031,
  kvEVENT_MIDDLE_DOWN = 10032,
  kvEVENT_MIDDLE_UP = 10033,
  kvEVENT_RIGHT_DOWN = 10034,
  kvEVENT_RIGHT_UP = 10035,
  kvEVENT_MOTION = 10036,
  kvEVENT_ENTER_WINDOW = 10037,
  kvEVENT_LEAVE_WINDOW = 10038,
  kvEVENT_LEFT_DCLICK = 10039,
  kvEVENT_MIDDLE_DCLICK = 10040,
  kvEVENT_RIGHT_DCLICK = 10041,
  kvEVENT_CHAR = 10050,
};

// The event base. Its own kind id stays 0; the event class (the type tree's
// id of its class) is kept in its own field.
class kvEvent : public kvRootObject {
 public:
  kvEvent() = default;
  virtual int ReadFrom(std::istream& in) = 0;
  virtual int WriteTo(std::ostream& out) = 0;

  int32_t reserved = 0;
  int16_t eventType = 0;
  int16_t eventClass = 0;
  int16_t reservedShort = 0;
  // The window object the event concerns: the sending item or menu for
  // command events, the window for key events, null for mouse events.
  kvGenericWindow* eventObject = nullptr;
};

// An item or menu command; the event type tells its source.
class kvCommandEvent : public kvEvent {
 public:
  explicit kvCommandEvent(int16_t type);
  // Type 10001 carries nothing (1); type 10007 carries the command string as
  // a quoted text; any other type has no text form (0).
  int ReadFrom(std::istream& in) override;
  int WriteTo(std::ostream& out) override;
  virtual void* GetClientData() { return clientData; }
  virtual int16_t GetSelection() { return commandInt; }
  virtual const char* GetString() { return commandString; }
  virtual int16_t Checked() { return commandInt; }
  virtual int32_t GetExtraLong() { return extraLong; }

  // Not owned by the event: the sender frees its own copy.
  char* commandString = nullptr;
  int16_t commandInt = 0;
  int32_t extraLong = 0;
  int32_t reservedCommand = 0;
  void* clientData = nullptr;
};

// A mouse event. Buttons: 1 left, 2 middle, 3 right, -1 any.
class kvMouseEvent : public kvEvent {
 public:
  explicit kvMouseEvent(int16_t type);
  int ReadFrom(std::istream& in) override;
  int WriteTo(std::ostream& out) override;
  virtual bool IsButton() { return Button(-1); }
  virtual bool ButtonDown(int button);
  virtual bool ButtonDClick(int button);
  virtual bool ButtonUp(int button);
  virtual bool Button(int button);
  virtual bool ButtonIsDown(int button);
  virtual bool ControlDown() { return controlDown != 0; }
  virtual bool ShiftDown() { return shiftDown != 0; }
  virtual bool LeftDown() { return eventType == kvEVENT_LEFT_DOWN; }
  virtual bool MiddleDown() { return eventType == kvEVENT_MIDDLE_DOWN; }
  virtual bool RightDown() { return eventType == kvEVENT_RIGHT_DOWN; }
  virtual bool LeftUp() { return eventType == kvEVENT_LEFT_UP; }
  virtual bool MiddleUp() { return eventType == kvEVENT_MIDDLE_UP; }
  virtual bool RightUp() { return eventType == kvEVENT_RIGHT_UP; }
  virtual bool LeftDClick() { return eventType == kvEVENT_LEFT_DCLICK; }
  virtual bool MiddleDClick() { return eventType == kvEVENT_MIDDLE_DCLICK; }
  virtual bool RightDClick() { return eventType == kvEVENT_RIGHT_DCLICK; }
  virtual bool LeftIsDown() { return leftDown != 0; }
  virtual bool MiddleIsDown() { return middleDown != 0; }
  virtual bool RightIsDown() { return rightDown != 0; }
  virtual bool Dragging() { return eventType == kvEVENT_MOTION && (leftDown || middleDown || rightDown); }
  virtual bool Moving() { return eventType == kvEVENT_MOTION; }
  virtual bool Entering() { return eventType == kvEVENT_ENTER_WINDOW; }
  virtual bool Leaving() { return eventType == kvEVENT_LEAVE_WINDOW; }
  virtual void Position(float* px, float* py);

  float x = 0;
  float y = 0;
  int16_t leftDown = 0;
  int16_t middleDown = 0;
  int16_t rightDown = 0;
  int16_t controlDown = 0;
  int16_t shiftDown = 0;
};

// A key or character.
class kvKeyEvent : public kvEvent {
 public:
  explicit kvKeyEvent(int16_t type);
  int ReadFrom(std::istream& in) override;
  int WriteTo(std::ostream& out) override;
  virtual bool ControlDown() { return controlDown != 0; }
  virtual bool ShiftDown() { return shiftDown != 0; }
  virtual int32_t KeyCode() { return keyCode; }
  virtual void Position(float* px, float* py);

  float x = 0;
  float y = 0;
  int32_t keyCode = 0;
  int16_t controlDown = 0;
  int16_t shiftDown = 0;
};

// ---- hooks ----

typedef int16_t (*kvEventHookFunction)(kvEvent* event, int16_t value);

// Adds a hook to the before list (before set) or the after list, at the end
// (append set) or at the front; returns 1.
int AddEventHook(kvEventHookFunction function, bool before, bool stop, bool append);
// Deletes the first hook of that list with that function; 1 when found.
int RemoveEventHook(kvEventHookFunction function, bool before);
void AddGeneralHook(kvEventHookFunction function);
int16_t CallGeneralHooks(kvEvent* event, int16_t value);
// Runs the before or the after list with the event and 0.
int16_t CallCommandHooks(kvEvent* event, bool before);

// The hook lists and the registry lists, for inspection.
kvList& kvGeneralHooks();
kvList& kvBeforeCommandHooks();
kvList& kvAfterCommandHooks();
kvList& kvEventClasses();
kvList& kvEventTypes();

// ---- registry ----

typedef kvEvent* (*kvEventCreator)(int16_t type);

// A registered event class: id, creator, name (owned).
class kvEventClassRecord : public kvRootObject {
 public:
  kvEventClassRecord(int16_t classId, kvEventCreator creator, const char* name);
  ~kvEventClassRecord() override;
  kvEventClassRecord(const kvEventClassRecord&) = delete;
  kvEventClassRecord& operator=(const kvEventClassRecord&) = delete;
  int16_t classId;
  kvEventCreator creator;
  char* name;
};

// A registered event type: type id, class id, name (owned).
class kvEventTypeRecord : public kvRootObject {
 public:
  kvEventTypeRecord(int16_t typeId, int16_t classId, const char* name);
  ~kvEventTypeRecord() override;
  kvEventTypeRecord(const kvEventTypeRecord&) = delete;
  kvEventTypeRecord& operator=(const kvEventTypeRecord&) = delete;
  int16_t typeId;
  int16_t classId;
  char* name;
};

// The parent class id is accepted and not kept.
void RegisterEventClass(int16_t classId, int16_t parentClassId, kvEventCreator creator, const char* name);
void RegisterEventType(int16_t typeId, int16_t classId, const char* name);
// The library's event classes and the type "ButtonCommand".
void RegisterLibraryEvents();
// Deletes every hook and registry record.
void CleanUpEvents();

// ---- text form on streams ----

// A double quote, the text with each double quote after a backslash, and a
// closing double quote.
void WriteQuotedEventText(std::ostream& out, const char* text);
// After blanks, a quoted text as written above: at most 1000 characters are
// read and the first 999 kept (after 1000 the closing quote is not looked
// for).
// 1 and a copy (free it with delete[]) on success; 0 when the input does
// not start with a double quote.
int ReadQuotedEventText(std::istream& in, char** copy);
// Skips tabs, newlines and blanks.
void SkipEventBlanks(std::istream& in);
void WriteEventShort(std::ostream& out, int16_t value);
void WriteEventLong(std::ostream& out, int32_t value);
void WriteEventFloat(std::ostream& out, float value);
void WriteEventBlank(std::ostream& out);
int ReadEventShort(std::istream& in, int16_t* value);
int ReadEventLong(std::istream& in, int32_t* value);
int ReadEventFloat(std::istream& in, float* value);
