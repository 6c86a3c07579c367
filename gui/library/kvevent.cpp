// Events, event hooks, the event registry and the text form of events.
#include "kvevent.h"

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "kvlibdata.h"
#include "kvutils.h"

// ---- event classes ----

kvCommandEvent::kvCommandEvent(int16_t type) {
  // The type is stored as given, without a check that it is a command type; the class id is the
  // same for every command event.
  eventType = type;
  eventClass = kvKIND_COMMAND_EVENT;
}

int kvCommandEvent::WriteTo(std::ostream& out) {
  // The answer tells whether the type has a text form, not whether the stream accepted the output;
  // a button command answers 1 and writes nothing.
  if (eventType == kvEVENT_BUTTON_COMMAND) return 1;
  if (eventType == kvEVENT_TEXT_COMMAND) {
    // A null string is written as an empty pair of quotes, so reading it back gives an empty
    // string rather than null.
    WriteQuotedEventText(out, commandString ? commandString : "");
    return 1;
  }
  return 0;
}

int kvCommandEvent::ReadFrom(std::istream& in) {
  if (eventType == kvEVENT_BUTTON_COMMAND) return 1;
  // The string read is a new copy that replaces the pointer held here. The event does not free it,
  // so whoever reads the event must release it with delete[].
  if (eventType == kvEVENT_TEXT_COMMAND) return ReadQuotedEventText(in, &commandString);
  return 0;
}

kvMouseEvent::kvMouseEvent(int16_t type) {
  eventType = type;
  eventClass = kvKIND_MOUSE_EVENT;
}

// Mouse events have no text form: both directions answer 0 and leave the stream untouched.
int kvMouseEvent::ReadFrom(std::istream&) { return 0; }
int kvMouseEvent::WriteTo(std::ostream&) { return 0; }

namespace {

// The event types of each button (left, middle, right): down, up, double
// click.
constexpr int16_t kButtonTypes[3][3] = {
    {kvEVENT_LEFT_DOWN, kvEVENT_LEFT_UP, kvEVENT_LEFT_DCLICK},
    {kvEVENT_MIDDLE_DOWN, kvEVENT_MIDDLE_UP, kvEVENT_MIDDLE_DCLICK},
    {kvEVENT_RIGHT_DOWN, kvEVENT_RIGHT_UP, kvEVENT_RIGHT_DCLICK},
};
// These values index the columns of kButtonTypes, so their order must stay that of each row.
enum { kDown, kUp, kDClick };

// Whether the type is that action of the button (1 to 3, or -1 for any).
bool IsAction(int16_t type, int button, int action) {
  if (button == -1) return IsAction(type, 1, action) || IsAction(type, 2, action) || IsAction(type, 3, action);
  // The range test comes first because it guards the array index. Button 2 with kUp looks at
  // kButtonTypes[1][1], the middle button's up type; button 0 or 4 answers false.
  return button >= 1 && button <= 3 && type == kButtonTypes[button - 1][action];
}

}  // namespace

bool kvMouseEvent::ButtonDown(int button) { return IsAction(eventType, button, kDown); }
bool kvMouseEvent::ButtonDClick(int button) { return IsAction(eventType, button, kDClick); }
bool kvMouseEvent::ButtonUp(int button) { return IsAction(eventType, button, kUp); }

// True only for press, release and double-click types, so a motion event answers false even while
// a button is held.
bool kvMouseEvent::Button(int button) { return ButtonUp(button) || ButtonDown(button) || ButtonDClick(button); }

// Reads the button state carried by the event rather than its type, so it can be true for a motion
// event as well.
bool kvMouseEvent::ButtonIsDown(int button) {
  switch (button) {
    case -1: return leftDown || middleDown || rightDown;
    case 1: return leftDown != 0;
    case 2: return middleDown != 0;
    case 3: return rightDown != 0;
    default: return false;
  }
}

void kvMouseEvent::Position(float* px, float* py) {
  if (px) *px = x;
  if (py) *py = y;
}

kvKeyEvent::kvKeyEvent(int16_t type) {
  eventType = type;
  eventClass = kvKIND_KEY_EVENT;
}

int kvKeyEvent::ReadFrom(std::istream&) { return 0; }
int kvKeyEvent::WriteTo(std::ostream&) { return 0; }

void kvKeyEvent::Position(float* px, float* py) {
  if (px) *px = x;
  if (py) *py = y;
}

// ---- hooks ----

namespace {

// A hook: the function and whether a non-zero answer stops the list.
class HookRecord : public kvRootObject {
 public:
  HookRecord(kvEventHookFunction f, bool s) : function(f), stop(s) {}
  kvEventHookFunction function;
  int16_t stop;
};

// Compares functions, not records: a hook removed and added again during a run still counts as
// listed.
bool Listed(kvList& hooks, kvEventHookFunction function) {
  for (kvNode* node = hooks.Head(); node; node = node->Successor())
    if (static_cast<HookRecord*>(node->Payload())->function == function) return true;
  return false;
}

// A hook may add or remove hooks (itself among them), which frees their
// records, so the run takes each listed hook's function and stop flag
// first. Hooks added meanwhile wait for the next run; hooks removed
// meanwhile no longer run.
int16_t RunHooks(kvList& hooks, kvEvent* event, int16_t value) {
  struct Entry {
    kvEventHookFunction function;
    int16_t stop;
  };
  std::vector<Entry> listed;
  listed.reserve(static_cast<size_t>(hooks.Number()));
  for (kvNode* node = hooks.Head(); node; node = node->Successor()) {
    HookRecord* hook = static_cast<HookRecord*>(node->Payload());
    listed.push_back({hook->function, hook->stop});
  }
  int16_t answer = 0;
  for (size_t i = 0; i < listed.size(); i++) {
    // Nothing has run since the list was copied when the first entry is reached, so only later
    // entries need the check.
    if (i > 0 && !Listed(hooks, listed[i].function)) continue;
    answer = listed[i].function(event, value);
    // A stopping hook makes the result 1 whatever its own answer was: 5 with the stop flag gives 1
    // and later hooks are skipped.
    if (answer != 0 && listed[i].stop) return 1;
  }
  // Without a stop, the last hook that ran decides: answers 5 and then 0 give 0. An empty list
  // gives 0.
  return answer;
}

// Deletes the records a list holds and empties it.
void DeleteRecords(kvList& list) {
  // The head is fetched afresh on each turn because the previous node is gone; the payload is
  // taken out before its node is deleted.
  while (kvNode* node = list.Head()) {
    kvRootObject* record = static_cast<kvRootObject*>(node->Payload());
    list.DeleteNode(node);
    delete record;
  }
}

}  // namespace

// The lists exist from their first use until the program ends.
kvList& kvGeneralHooks() {
  static kvList hooks;
  return hooks;
}

kvList& kvBeforeCommandHooks() {
  static kvList hooks;
  return hooks;
}

kvList& kvAfterCommandHooks() {
  static kvList hooks;
  return hooks;
}

kvList& kvEventClasses() {
  // The key type must be integer, since records are appended under their numeric ids.
  static kvList classes(kvKEY_INTEGER);
  return classes;
}

kvList& kvEventTypes() {
  static kvList types(kvKEY_INTEGER);
  return types;
}

int AddEventHook(kvEventHookFunction function, bool before, bool stop, bool append) {
  kvList& hooks = before ? kvBeforeCommandHooks() : kvAfterCommandHooks();
  // Duplicates are not looked for: a function added twice has two records, and each removal takes
  // away one.
  HookRecord* hook = new HookRecord(function, stop);
  if (append) {
    hooks.Append(hook);
  } else {
    hooks.Insert(hook);
  }
  return 1;
}

int RemoveEventHook(kvEventHookFunction function, bool before) {
  kvList& hooks = before ? kvBeforeCommandHooks() : kvAfterCommandHooks();
  for (kvNode* node = hooks.Head(); node; node = node->Successor()) {
    HookRecord* hook = static_cast<HookRecord*>(node->Payload());
    if (hook->function == function) {
      hooks.DeleteNode(node);
      delete hook;
      // The search must end here, as the loop's step would read the node just deleted.
      return 1;
    }
  }
  return 0;
}

// General hooks never stop the run, so the last one's answer is what CallGeneralHooks returns.
// RemoveEventHook does not search this list.
void AddGeneralHook(kvEventHookFunction function) { kvGeneralHooks().Append(new HookRecord(function, false)); }

int16_t CallGeneralHooks(kvEvent* event, int16_t value) { return RunHooks(kvGeneralHooks(), event, value); }

int16_t CallCommandHooks(kvEvent* event, bool before) {
  return RunHooks(before ? kvBeforeCommandHooks() : kvAfterCommandHooks(), event, 0);
}

// ---- registry ----

kvEventClassRecord::kvEventClassRecord(int16_t id, kvEventCreator make, const char* text)
    : classId(id), creator(make), name(DuplicateString(text)) {}

kvEventClassRecord::~kvEventClassRecord() { delete[] name; }

kvEventTypeRecord::kvEventTypeRecord(int16_t type, int16_t cls, const char* text)
    : typeId(type), classId(cls), name(DuplicateString(text)) {}

kvEventTypeRecord::~kvEventTypeRecord() { delete[] name; }

void RegisterEventClass(int16_t classId, int16_t /*parentClassId*/, kvEventCreator creator, const char* name) {
  kvEventClasses().AppendWithKey(classId, new kvEventClassRecord(classId, creator, name));
}

void RegisterEventType(int16_t typeId, int16_t classId, const char* name) {
  kvEventTypes().AppendWithKey(typeId, new kvEventTypeRecord(typeId, classId, name));
}

namespace {

// These match kvEventCreator, so an event can be made from a class record and a type number; the
// caller receives a new object.
kvEvent* MakeCommandEvent(int16_t type) { return new kvCommandEvent(type); }
kvEvent* MakeMouseEvent(int16_t type) { return new kvMouseEvent(type); }
kvEvent* MakeKeyEvent(int16_t type) { return new kvKeyEvent(type); }

}  // namespace

void RegisterLibraryEvents() {
  RegisterEventClass(kvKIND_COMMAND_EVENT, kvKIND_EVENT, MakeCommandEvent, "command event");
  RegisterEventClass(kvKIND_MOUSE_EVENT, kvKIND_EVENT, MakeMouseEvent, "mouse event");
  RegisterEventClass(kvKIND_KEY_EVENT, kvKIND_EVENT, MakeKeyEvent, "keyboard event");
  RegisterEventType(kvEVENT_BUTTON_COMMAND, kvKIND_COMMAND_EVENT, "ButtonCommand");
}

// The lists themselves stay usable and empty, so hooks and classes can be registered again
// afterwards.
void CleanUpEvents() {
  DeleteRecords(kvGeneralHooks());
  DeleteRecords(kvBeforeCommandHooks());
  DeleteRecords(kvAfterCommandHooks());
  DeleteRecords(kvEventClasses());
  DeleteRecords(kvEventTypes());
}

// ---- text form ----

void WriteQuotedEventText(std::ostream& out, const char* text) {
  out.put('"');
  for (const char* p = text ? text : ""; *p; p++) {
    // For example, say "hi" goes out as "say \"hi\"".
    if (*p == '"') out.put('\\');
    out.put(*p);
  }
  out.put('"');
}

void SkipEventBlanks(std::istream& in) {
  for (;;) {
    int c = in.peek();
    // End of input is none of these characters, so the loop ends there too.
    if (c != ' ' && c != '\t' && c != '\n') return;
    in.get();
  }
}

int ReadQuotedEventText(std::istream& in, char** copy) {
  // Up to 1000 characters are read; the 1000th does not fit the buffer
  // beside its terminating zero and is dropped.
  constexpr size_t kLongestRead = kvSCRATCH_SIZE;
  constexpr size_t kLongestKept = kvSCRATCH_SIZE - 1;
  SkipEventBlanks(in);
  // The character is only peeked at, so on failure it stays in the stream, though the blanks
  // before it are gone.
  if (in.peek() != '"') return 0;
  in.get();
  std::string text;
  // Counts turns, not stream characters: a backslash with its double quote uses up one turn.
  for (size_t read = 0; read < kLongestRead; read++) {
    int c = in.get();
    // End of input closes the text as a double quote does, and the call still succeeds with what
    // was read.
    if (c == std::char_traits<char>::eof() || c == '"') break;
    // A backslash before anything but a double quote is kept as an ordinary character.
    if (c == '\\' && in.peek() == '"') c = in.get();
    if (text.size() < kLongestKept) text.push_back(static_cast<char>(c));
  }
  // With a null copy the text is still consumed, which lets a caller skip it.
  if (copy) *copy = DuplicateString(text.c_str());
  return 1;
}

// The number writers add no separator, so a blank must go between two numbers: 12 and 34 written
// in a row would read back as 1234.
void WriteEventShort(std::ostream& out, int16_t value) { out << value; }
void WriteEventLong(std::ostream& out, int32_t value) { out << value; }
void WriteEventFloat(std::ostream& out, float value) { out << value; }
void WriteEventBlank(std::ostream& out) { out.put(' '); }

int ReadEventShort(std::istream& in, int16_t* value) {
  SkipEventBlanks(in);
  int16_t v;
  // Reading into a local leaves the caller's value alone on failure. 40000 does not fit 16 bits,
  // so it fails, and the stream stays in its failed state until cleared.
  if (!(in >> v)) return 0;
  if (value) *value = v;
  return 1;
}

int ReadEventLong(std::istream& in, int32_t* value) {
  SkipEventBlanks(in);
  int32_t v;
  if (!(in >> v)) return 0;
  if (value) *value = v;
  return 1;
}

int ReadEventFloat(std::istream& in, float* value) {
  SkipEventBlanks(in);
  float v;
  if (!(in >> v)) return 0;
  if (value) *value = v;
  return 1;
}
