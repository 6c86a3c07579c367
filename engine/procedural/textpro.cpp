// textpro.cpp: the help facility. A help-entries file is indexed once: each
// entry keeps its name, level and the position of its text, which is read
// from the file when it is shown. Lines are read at most 255 characters at a
// time (a longer line is read, and counted, as several), CRLF as LF.
#include "textpro.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "argacces.h"
#include "evaluatn.h"
#include "extnfunc.h"
#include "memalloc.h"
#include "prntutil.h"
#include "router.h"
#include "symbol.h"
#include "sysdep.h"

namespace
{
// The help dialogue does its output and input under this logical name. The HelpRouter callbacks
// accept it and pass text on to LN_STDOUT and reads to LN_STDIN.
const char *const HelpRouterName = "whelp";
const char *const DefaultHelpPath = "nelko.hlp";
constexpr size_t LineLimit = 255;
constexpr int LinesPerPage = 23;
constexpr size_t TopicLineLimit = 254;

// Files in the order they were loaded. Names are unique here because IndexHelpFile refuses a name
// that is already listed, so a lookup or unload by name can stop at the first match.
HELP_FILE_RECORD *HelpFileList = nullptr;
// The entry filed last in the file being indexed. InsertHelpEntry compares each new level with it,
// so it has to be reset before another file is read.
HELP_ENTRY *LastHelpEntry = nullptr;
// A pool copy owned by this module; null means that DefaultHelpPath applies.
char *HelpPath = nullptr;
// True from the time HelpFunction has indexed the help file and registered the router until
// ReleaseHelpPathFile undoes the registration.
bool HelpFileLoaded = false;

char *CopyText(const char *text)
{
  size_t size = std::strlen(text) + 1;
  auto *copy = static_cast<char *>(GetPoolBlockLong(size));
  std::memcpy(copy, text, size);
  return copy;
}

// The block size is worked out again from the text, so a string made by CopyText must keep its
// length until it is freed here. Null is accepted.
void FreeText(char *text)
{
  if (text != nullptr) ReturnPoolBlockLong(text, std::strlen(text) + 1);
}

// The destination needs limit + 1 bytes, since the terminator comes on top of the limit.
void CopyBounded(char *destination, const char *text, size_t limit)
{
  size_t length = std::strlen(text);
  if (length > limit) length = limit;
  std::memcpy(destination, text, length);
  destination[length] = '\0';
}

void UpperCase(char *text)
{
  for (; *text != '\0'; text++)
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

// One line of at most LineLimit characters (fewer when the buffer is
// smaller); false at the end of the file. A CR that ends the line is dropped.
bool ReadFileLine(FILE *stream, char *buffer, size_t size)
{
  size_t limit = size < LineLimit + 1 ? size : LineLimit + 1;
  if (limit < 2 || std::fgets(buffer, static_cast<int>(limit), stream) == nullptr) return false;
  size_t length = std::strlen(buffer);
  // A full buffer can end between the CR and the LF of one line: 254 characters and a CR fill the
  // 255, and the LF is still in the file. It is taken now, or it would come back as an extra empty
  // line. Any other character is pushed back for the next read.
  if (length > 0 && buffer[length - 1] == '\r')
  {
    int next = std::fgetc(stream);
    if (next == '\n') buffer[length - 1] = '\n';
    else if (next != EOF) std::ungetc(next, stream);
  }
  else if (length > 1 && buffer[length - 2] == '\r' && buffer[length - 1] == '\n')
  {
    buffer[length - 2] = '\n';
    buffer[length - 1] = '\0';
  }
  return true;
}

bool IsComment(const char *line)
{
  return line[0] == '$' && line[1] == '$';
}

HELP_FILE_RECORD *FindHelpFile(const char *fileName)
{
  for (HELP_FILE_RECORD *file = HelpFileList; file != nullptr; file = file->next)
    if (std::strcmp(file->name, fileName) == 0) return file;
  return nullptr;
}

void FreeHelpEntries(HELP_ENTRY *first)
{
  // An explicit stack replaces recursion, so long sibling chains and deep menus do not use up the
  // call stack. Each entry hangs from exactly one link, a sibling's next or its parent's
  // firstSubentry, so it is pushed and freed once. Both links are read before the record goes.
  std::vector<HELP_ENTRY *> pending;
  if (first != nullptr) pending.push_back(first);
  while (!pending.empty())
  {
    HELP_ENTRY *entry = pending.back();
    pending.pop_back();
    if (entry->next != nullptr) pending.push_back(entry->next);
    if (entry->firstSubentry != nullptr) pending.push_back(entry->firstSubentry);
    FreePoolRecord(helpEntry, entry);
  }
}

// The items an entry line yields, read as "%d%1s%12s%s" would, the name
// cut to its limit: 4 when the line has them all.
int ScanEntryLine(const char *line, int32_t *level, char *kind, char *marker, char *name)
{
  // Both lambdas hold line by reference, so each item starts where the previous one stopped. With
  // "0MBEGIN-ENTRY-MAIN" the level is 0, the kind takes one character "M", the marker takes the
  // next twelve, "BEGIN-ENTRY-", and the name is what remains, "MAIN". No blanks are needed
  // between them.
  auto skipBlanks = [&line]() {
    while (*line != '\0' && std::isspace(static_cast<unsigned char>(*line))) line++;
  };
  auto word = [&line, &skipBlanks](char *destination, size_t limit) {
    skipBlanks();
    size_t length = 0;
    while (*line != '\0' && !std::isspace(static_cast<unsigned char>(*line)) && length < limit)
      destination[length++] = *line++;
    destination[length] = '\0';
    return length > 0;
  };

  skipBlanks();
  bool negative = *line == '-';
  if (*line == '-' || *line == '+') line++;
  if (!std::isdigit(static_cast<unsigned char>(*line))) return 0;
  // Digits beyond the range of a level saturate it.
  int64_t value = 0;
  // Once the value has passed INT32_MAX further digits are read but not added, so the 64-bit value
  // cannot overflow: 99999999999 stops growing at 9999999999 and is then clipped to INT32_MAX.
  for (; std::isdigit(static_cast<unsigned char>(*line)); line++)
    if (value <= INT32_MAX) value = value * 10 + (*line - '0');
  if (negative) value = -value;
  *level = static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
  if (!word(kind, 1)) return 1;
  if (!word(marker, 12)) return 2;
  if (!word(name, HELP_NAME_LIMIT)) return 3;
  return 4;
}

std::string LineMessage(long number, const char *text)
{
  return "Line " + std::to_string(number) + " : " + text;
}

// Files the new entry among the entries read so far; false when it would
// be a subtopic of an information entry.
bool InsertHelpEntry(HELP_FILE_RECORD *file, HELP_ENTRY *entry)
{
  // The position in the tree follows from the level compared with that of the entry filed just
  // before. The caller has set all links of the new entry to null, and a refusal comes before
  // anything is linked, so the caller can free the entry.
  HELP_ENTRY *last = LastHelpEntry;
  // This test has to come first, because there is no last entry to compare with while the file is
  // still empty.
  if (file->first == nullptr) file->first = entry;
  else if (entry->level > last->level)
  {
    // A deeper entry becomes a child of the last one, which must therefore be a menu ('M').
    if (last->kind != 'M') return false;
    entry->parent = last;
    entry->next = last->firstSubentry;
    last->firstSubentry = entry;
  }
  else if (entry->level == last->level)
  {
    entry->parent = last->parent;
    entry->next = last->next;
    last->next = entry;
  }
  else
  {
    // For a shallower entry, climb to the nearest ancestor whose level is not greater than the new
    // one.
    HELP_ENTRY *ancestor = last->parent;
    while (ancestor != nullptr && ancestor->level > entry->level) ancestor = ancestor->parent;
    if (ancestor == nullptr)
    {
      // No ancestor is shallow enough, so the entry goes to the front of the top-level list.
      // Levels 1, 2, 0 end here: the entry of level 0 comes before the one of level 1.
      entry->next = file->first;
      file->first = entry;
    }
    else if (ancestor->level < entry->level)
    {
      // The level falls between two existing ones. With levels 0, 2, 1 the climb stops at 0, and
      // the entry of level 1 becomes its first child, ahead of the one of level 2.
      entry->parent = ancestor;
      entry->next = ancestor->firstSubentry;
      ancestor->firstSubentry = entry;
    }
    else
    {
      // An ancestor of the same level was found, so the new entry becomes its next sibling: levels
      // 0, 1, 2, 1 put the last entry right after the first one of level 1.
      entry->parent = ancestor->parent;
      entry->next = ancestor->next;
      ancestor->next = entry;
    }
  }
  LastHelpEntry = entry;
  return true;
}

// Indexes a help file; the number of entries, or 0 with the reason in the
// message (empty when the file simply holds no entry).
int IndexHelpFile(const char *fileName, std::string &message)
{
  FILE *stream = SystemOpenFile(fileName, "r");
  if (stream == nullptr)
  {
    message = std::string("Could not open file \"") + fileName + "\".";
    return 0;
  }
  if (FindHelpFile(fileName) != nullptr)
  {
    std::fclose(stream);
    message = std::string("File \"") + fileName + "\" already loaded.";
    return 0;
  }
  auto *file = NewPoolRecord(helpFileRecord);
  file->name = CopyText(fileName);
  file->first = nullptr;
  file->current = nullptr;
  file->next = nullptr;
  // The record is appended to the list before any entry is read, so that a failure further on can
  // drop it and all its entries through UnloadHelpFile.
  HELP_FILE_RECORD **link = &HelpFileList;
  while (*link != nullptr) link = &(*link)->next;
  *link = file;
  LastHelpEntry = nullptr;

  // The one exit for errors found while the stream is open: it closes the stream, removes the
  // half-built index and hands back the reason together with a count of 0.
  auto fail = [&](std::string reason) {
    std::fclose(stream);
    UnloadHelpFile(fileName);
    message = std::move(reason);
    return 0;
  };

  char line[LineLimit + 1];
  long number = 0;
  bool entryOpen = false;
  int entries = 0;
  while (ReadFileLine(stream, line, sizeof line))
  {
    number++;
    // Comment lines are passed over before the markers are looked for, so a marker on a "$$" line
    // neither opens nor closes an entry, though the line is still counted.
    if (IsComment(line)) continue;
    if (std::strstr(line, "END-ENTRY") != nullptr)
    {
      if (!entryOpen) return fail(LineMessage(number, "Unmatched end marker."));
      entryOpen = false;
      // An entry counts when its end marker is reached, not when it begins.
      entries++;
      continue;
    }
    // Lines without a marker, inside or outside an entry, are skipped here; the text is not kept
    // in memory.
    if (std::strstr(line, "BEGIN-ENTRY-") == nullptr) continue;
    if (entryOpen) return fail(LineMessage(number, "Previous entry not closed."));

    int32_t level;
    char kind[2], marker[13], name[HELP_NAME_LIMIT + 1];
    int items = ScanEntryLine(line, &level, kind, marker, name);
    if (items < 4) return fail(LineMessage(number, "Invalid delimeter string."));
    if (kind[0] != 'M' && kind[0] != 'I') return fail(LineMessage(number, "Invalid entry type."));
    // The search above finds the marker anywhere in the line, so this check makes sure that it
    // stands directly after the level and the kind.
    if (std::strcmp(marker, "BEGIN-ENTRY-") != 0) return fail(LineMessage(number, "Invalid delimeter string."));

    auto *entry = NewPoolRecord(helpEntry);
    entry->level = level;
    entry->kind = kind[0];
    std::strcpy(entry->name, name);
    // Names are stored in upper case because FindHelpEntry raises the wanted topic before
    // comparing, which makes the lookup ignore ASCII case.
    UpperCase(entry->name);
    // The begin line has just been read, so this is the start of the first text line, where
    // OpenAtPosition later resumes.
    entry->textPosition = std::ftell(stream);
    entry->firstSubentry = entry->parent = entry->next = nullptr;
    if (!InsertHelpEntry(file, entry))
    {
      FreePoolRecord(helpEntry, entry);
      return fail(LineMessage(number, "Non-menu entries cannot have subtopics."));
    }
    entryOpen = true;
  }
  std::fclose(stream);
  if (entryOpen)
  {
    // The stream is already closed at this point, so the cleanup is done here and not through
    // fail, which would close it a second time.
    UnloadHelpFile(fileName);
    message = LineMessage(number, "Previous entry not closed.");
    return 0;
  }
  // A file without entries is not kept in the list, and the message stays empty; FetchCommand then
  // supplies a text of its own.
  if (entries == 0) UnloadHelpFile(fileName);
  return entries;
}

// Status is written on failure alone, so after a successful open the caller's earlier status still
// stands. The caller owns the stream.
FILE *OpenAtPosition(const char *fileName, long position, int *status)
{
  FILE *stream = SystemOpenFile(fileName, "r");
  if (stream == nullptr || std::fseek(stream, position, SEEK_SET) != 0)
  {
    if (stream != nullptr) std::fclose(stream);
    *status = HELP_NO_FILE;
    return nullptr;
  }
  return stream;
}

const char *CurrentMenuName(const char *fileName)
{
  HELP_FILE_RECORD *file = FindHelpFile(fileName);
  return (file != nullptr && file->current != nullptr) ? file->current->name : nullptr;
}

// The end field matters in the first node of a list, where it names the node at which the list
// stops; null lets it run to its last node.
HELP_TOPIC *NewTopic(const char *word)
{
  auto *topic = NewPoolRecord(helpTopic);
  CopyBounded(topic->word, word, HELP_NAME_LIMIT);
  topic->end = nullptr;
  topic->next = nullptr;
  return topic;
}

void FreeTopics(HELP_TOPIC *topics)
{
  while (topics != nullptr)
  {
    HELP_TOPIC *next = topics->next;
    FreePoolRecord(helpTopic, topics);
    topics = next;
  }
}

// The topic list of a call: the first word (when given), then the call's
// arguments from a position on; null when an argument's evaluation failed,
// so that no help is shown or printed after the error.
HELP_TOPIC *GatherTopicArguments(const char *firstWord, int fromPosition)
{
  HELP_TOPIC *first = nullptr, **link = &first;
  if (firstWord != nullptr)
  {
    *link = NewTopic(firstWord);
    link = &(*link)->next;
  }
  int count = CallArgumentCount();
  for (int position = fromPosition; position <= count; position++)
  {
    DATA_OBJECT value;
    RtnUnknown(position, &value);
    if (EvaluationErrorFlag)
    {
      FreeTopics(first);
      return nullptr;
    }
    const char *word;
    switch (value.type)
    {
      case SYMBOL:
      case STRING: word = ValueToString(value.value); break;
      case FLOAT: word = FloatToText(ValueToDouble(value.value)); break;
      case INTEGER: word = IntegerToText(ValueToLong(value.value)); break;
      default: word = "***ERROR***"; break;
    }
    *link = NewTopic(word);
    link = &(*link)->next;
  }
  if (first == nullptr)
  {
    // An empty list is one blank node whose end is itself. Null is kept for a failed argument, so
    // callers can tell the two apart.
    first = NewTopic("");
    first->end = first;
  }
  return first;
}

// Counts what has been typed in answer, as the console expects.
void TrackTypedCharacter(int c)
{
  if (c == '\b') CommandInputCount = CommandInputCount > 0 ? CommandInputCount - 1 : 0;
  else CommandInputCount++;
}

// Waits after a page; false when the rest of the entry is not wanted (an
// answer of A, or the end of the input).
bool PauseListing()
{
  WriteToLogicalName(HelpRouterName, "PRESS <RETURN> FOR MORE. ");
  WriteToLogicalName(HelpRouterName, "PRESS <A>,<RETURN> TO ABORT.");
  CommandInputCount = 0;
  bool more = false;
  for (;;)
  {
    int c = ReadCharFromLogicalName(HelpRouterName);
    if (c == EOF || HaltFlag) break;
    if (c == '\n')
    {
      more = true;
      break;
    }
    TrackTypedCharacter(c);
    // The character after the first is read as well, so that in the answer A and RETURN the RETURN
    // is not left over to answer the topic prompt that follows. Any other character with RETURN is
    // swallowed and the loop waits for a new answer.
    int after = ReadCharFromLogicalName(HelpRouterName);
    if (c == 'A' || c == 'a' || after == EOF) break;
    if (after != '\n') TrackTypedCharacter(after);
  }
  CommandInputCount = -1;
  return more;
}

// Takes over the stream: ReadHelpLine closes it when the text ends, and the abort branch closes it
// here, so the caller must not use it afterwards.
void ShowEntryText(FILE *stream)
{
  char line[LineLimit + 1];
  int shown = 0;
  while (ReadHelpLine(stream, line, sizeof line) != nullptr)
  {
    // The pause comes when a further line is already in hand, so an entry of exactly 23 lines is
    // shown without a prompt.
    if (shown == LinesPerPage)
    {
      if (!PauseListing())
      {
        std::fclose(stream);
        return;
      }
      shown = 0;
    }
    WriteToLogicalName(HelpRouterName, line);
    shown++;
  }
}

// Prompts with the current menu and reads the next topic list into the
// nodes of the last one; false when the input has ended.
bool ReadTopicLine(HELP_TOPIC *topics, const char *menuName)
{
  if (menuName != nullptr) WriteToLogicalName(HelpRouterName, menuName);
  WriteToLogicalName(HelpRouterName, " Topic? ");
  char line[TopicLineLimit + 1];
  size_t length = 0;
  bool ended = false;
  CommandInputCount = 0;
  // Input stops at 254 characters even without a newline; what was typed beyond that stays unread
  // for the next caller.
  while (length < TopicLineLimit && !HaltFlag)
  {
    int c = ReadCharFromLogicalName(HelpRouterName);
    if (c == EOF)
    {
      ended = true;
      break;
    }
    if (c == '\n') break;
    if (c == '\b')
    {
      if (length > 0) length--;
    }
    else
      line[length++] = static_cast<char>(c == '\t' ? ' ' : c);
    CommandInputCount = static_cast<int32_t>(length);
  }
  line[length] = '\0';
  CommandInputCount = -1;

  if (HaltFlag)
  {
    WriteToLogicalName(HelpRouterName, "\n");
    // A halt leaves an empty list and still returns true; HelpFunction tests HaltFlag itself.
    topics->end = topics;
    return true;
  }
  HELP_TOPIC *node = topics, *last = nullptr;
  bool anyWord = false;
  for (const char *p = line; *p != '\0';)
  {
    while (*p == ' ') p++;
    if (*p == '\0') break;
    const char *start = p;
    while (*p != '\0' && *p != ' ') p++;
    std::string word(start, static_cast<size_t>(p - start));
    // More words than nodes: a new node is chained behind the last one filled, which exists
    // because the first word goes into the head.
    if (node == nullptr)
    {
      node = NewTopic("");
      last->next = node;
    }
    CopyBounded(node->word, word.c_str(), HELP_NAME_LIMIT);
    last = node;
    node = node->next;
    anyWord = true;
  }
  // Nodes left from a longer earlier list stay allocated but lie past the end. If the list held
  // MAIN, A and B and "X" is typed, the head becomes X and end points to the node of A. A blank
  // line gives the empty list, which FollowTopicPath takes as one step up.
  topics->end = anyWord ? node : topics;
  return !ended;
}

// Steps up from the current menu until help has left the top level.
void LeaveHelpMenus()
{
  // The current menu is stored in the file record and outlives the call, so it has to be walked
  // back to the top, or the next help call would look for MAIN inside the old menu. Each step up
  // opens the parent's text, which is closed at once.
  int status;
  const char *menuName;
  do
  {
    FILE *stream = OpenHelpEntry(HelpPath, &menuName, nullptr, &status);
    if (stream != nullptr) std::fclose(stream);
  } while (status != HELP_LEFT_TOP && status != HELP_NO_FILE);
}

int HelpRouterAccepts(const char *logicalName)
{
  return std::strcmp(logicalName, HelpRouterName) == 0;
}

int HelpRouterWrite(const char *, const char *text)
{
  WriteToLogicalName(LN_STDOUT, text);
  return 1;
}

int HelpRouterReadChar(const char *)
{
  return ReadCharFromLogicalName(LN_STDIN);
}

int HelpRouterUnreadChar(int c, const char *)
{
  return UnreadCharToLogicalName(c, LN_STDIN);
}

// Leaves the index itself alone; both callers also call UnloadHelpFile.
void ReleaseHelpPathFile()
{
  UnregisterRouter(HelpRouterName);
  HelpFileLoaded = false;
}

void ReportHelpAccessError(const char *message)
{
  WriteErrorHeader("TEXTPRO", 1, 0);
  WriteToLogicalName(LN_WERROR, "Unable to access help file.\n");
  if (message != nullptr)
  {
    WriteToLogicalName(LN_WERROR, message);
    WriteToLogicalName(LN_WERROR, "\n");
  }
}

// The text of a symbol or string argument, or null.
const char *NameArgument(const char *functionName, int position)
{
  DATA_OBJECT value;
  if (!VerifyArgumentType(functionName, position, SYMBOL_OR_STRING, &value)) return nullptr;
  return ValueToString(value.value);
}
}  // namespace

void RegisterHelpFunctions(void)
{
  RegisterRestrictedFunction("help", 'v', NELKO_FN(HelpFunction), "HelpFunction", nullptr);
  RegisterRestrictedFunction("help-path", 'v', NELKO_FN(HelpPathFunction), "HelpPathFunction", "*1k");
  RegisterRestrictedFunction("fetch", 'u', NELKO_FN(FetchCommand), "FetchCommand", "11k");
  RegisterRestrictedFunction("toss", 'b', NELKO_FN(TossCommand), "TossCommand", "11k");
  RegisterRestrictedFunction("print-region", 'b', NELKO_FN(PrintRegionCommand), "PrintRegionCommand", "2**wk");
}

int LoadHelpFile(const char *fileName, char *message, size_t size)
{
  std::string reason;
  int entries = IndexHelpFile(fileName, reason);
  if (size > 0) message[0] = '\0';
  // A reason is copied when the buffer holds at least 60 bytes and is cut to fit; a smaller buffer
  // gets an empty message.
  if (!reason.empty() && size >= 60) CopyBounded(message, reason.c_str(), size - 1);
  return entries;
}

int UnloadHelpFile(const char *fileName)
{
  for (HELP_FILE_RECORD **link = &HelpFileList; *link != nullptr; link = &(*link)->next)
  {
    HELP_FILE_RECORD *file = *link;
    if (std::strcmp(file->name, fileName) != 0) continue;
    *link = file->next;
    FreeHelpEntries(file->first);
    FreeText(file->name);
    FreePoolRecord(helpFileRecord, file);
    return 1;
  }
  return 0;
}

long FindHelpEntry(const char *fileName, const char **menuName, const char *topic, int *status)
{
  HELP_FILE_RECORD *file = FindHelpFile(fileName);
  if (file == nullptr)
  {
    *status = HELP_NO_FILE;
    return -1;
  }
  // A null topic means one step up. Leaving a top-level menu clears the current menu and yields no
  // position, while any other step returns the text of the parent menu.
  if (topic == nullptr)
  {
    if (file->current == nullptr)
    {
      *status = HELP_LEFT_TOP;
      return -1;
    }
    file->current = file->current->parent;
    if (file->current == nullptr)
    {
      *menuName = nullptr;
      *status = HELP_LEFT_TOP;
      return -1;
    }
    *menuName = file->current->name;
    *status = HELP_MOVED_UP;
    return file->current->textPosition;
  }

  char wanted[HELP_NAME_LIMIT + 1];
  CopyBounded(wanted, topic, HELP_NAME_LIMIT);
  UpperCase(wanted);
  size_t length = std::strlen(wanted);
  // The search covers the children of the current menu, or the top-level entries when no menu is
  // open.
  HELP_ENTRY *entry = file->current != nullptr ? file->current->firstSubentry : file->first;
  // The topic may be a prefix of the name, and the first match in list order wins. An empty topic
  // has length 0 and so matches the first entry.
  for (; entry != nullptr; entry = entry->next)
    if (std::strncmp(entry->name, wanted, length) == 0) break;
  if (entry == nullptr)
  {
    *status = HELP_NO_TOPIC;
    if (file->current == nullptr) return -1;
    *menuName = file->current->name;
    // An unknown topic inside a menu still returns that menu's text, so a stream can come with
    // HELP_NO_TOPIC and the caller has to close it.
    return file->current->textPosition;
  }
  if (entry->kind == 'M')
  {
    // A menu becomes current and the next topic is looked up below it. An information entry leaves
    // the current menu as it was, so its siblings remain reachable.
    file->current = entry;
    *status = HELP_MENU_FOUND;
  }
  else
    *status = HELP_INFORMATION_FOUND;
  if (file->current != nullptr) *menuName = file->current->name;
  return entry->textPosition;
}

FILE *OpenHelpEntry(const char *fileName, const char **menuName, const char *topic, int *status)
{
  long position = FindHelpEntry(fileName, menuName, topic, status);
  if (position < 0) return nullptr;
  return OpenAtPosition(fileName, position, status);
}

FILE *ReopenCurrentHelpEntry(const char *fileName, int *status)
{
  HELP_FILE_RECORD *file = FindHelpFile(fileName);
  if (file == nullptr)
  {
    *status = HELP_NO_FILE;
    return nullptr;
  }
  if (file->current == nullptr)
  {
    *status = HELP_NO_TOPIC;
    return nullptr;
  }
  *status = HELP_INFORMATION_FOUND;
  return OpenAtPosition(fileName, file->current->textPosition, status);
}

char *ReadHelpLine(FILE *stream, char *buffer, size_t size)
{
  // Null means the stream has been closed, at the end marker or the end of the file; a caller that
  // stops earlier must close it itself.
  if (!ReadFileLine(stream, buffer, size) || std::strstr(buffer, "END-ENTRY") != nullptr)
  {
    std::fclose(stream);
    return nullptr;
  }
  if (IsComment(buffer)) buffer[0] = buffer[1] = ' ';
  return buffer;
}

FILE *FollowTopicPath(const char *fileName, HELP_TOPIC *topics, const char **menuName, int *status)
{
  HELP_TOPIC *end = topics->end;
  if (topics == end) return OpenHelpEntry(fileName, menuName, nullptr, status);
  FILE *stream = nullptr;
  for (HELP_TOPIC *topic = topics; topic != end; topic = topic->next)
  {
    // Each step opens a stream, and only the last one is handed back, so the stream of the
    // previous step is closed first.
    if (stream != nullptr) std::fclose(stream);
    // Leaving the top with "^" does not stop the path: "^ MAIN" typed in the root menu clears the
    // current menu and then finds MAIN again among the top-level entries. "?" is special as the
    // last word alone; elsewhere it is looked up as a topic.
    if (std::strcmp(topic->word, "^") == 0) stream = OpenHelpEntry(fileName, menuName, nullptr, status);
    else if (std::strcmp(topic->word, "?") == 0 && topic->next == end)
    {
      stream = ReopenCurrentHelpEntry(fileName, status);
      *menuName = CurrentMenuName(fileName);
    }
    else
      stream = OpenHelpEntry(fileName, menuName, topic->word, status);
    if (*status == HELP_NO_FILE || *status == HELP_NO_TOPIC) break;
  }
  return stream;
}

void HelpFunction(void)
{
  if (!HelpFileLoaded)
  {
    if (HelpPath == nullptr) HelpPath = CopyText(DefaultHelpPath);
    WriteToLogicalName(LN_WDIALOG, "Loading help file entries from ");
    WriteToLogicalName(LN_WDIALOG, HelpPath);
    WriteToLogicalName(LN_WDIALOG, ".\nPlease wait...\n");
    char message[256];
    if (LoadHelpFile(HelpPath, message, sizeof message) == 0)
    {
      ReportHelpAccessError(message);
      return;
    }
    // Registered after a successful load, so a failed attempt leaves nothing behind and the next
    // call tries again.
    RegisterRouter(HelpRouterName, 10, HelpRouterAccepts, HelpRouterWrite, HelpRouterReadChar,
                   HelpRouterUnreadChar, nullptr);
    HelpFileLoaded = true;
  }

  EnableRouter(HelpRouterName);
  // MAIN is put before the arguments, so every help call enters through the root entry and its
  // arguments are searched from there.
  HELP_TOPIC *topics = GatherTopicArguments("MAIN", 1);
  if (topics == nullptr)
  {
    DisableRouter(HelpRouterName);
    return;
  }
  WriteToLogicalName(HelpRouterName, "\n");
  const char *menuName = nullptr;
  for (;;)
  {
    int status;
    FILE *stream = FollowTopicPath(HelpPath, topics, &menuName, &status);
    if (status == HELP_NO_FILE)
    {
      if (stream != nullptr) std::fclose(stream);
      ReportHelpAccessError(nullptr);
      break;
    }
    if (status == HELP_LEFT_TOP) break;
    if (status == HELP_NO_TOPIC)
    {
      // Without a stream no menu is open, so there is nothing to go back to. With one, the apology
      // is followed by the current menu's text and a new prompt.
      if (stream == nullptr)
      {
        WriteToLogicalName(HelpRouterName, "Root entry \"MAIN\" not found in ");
        WriteToLogicalName(HelpRouterName, HelpPath);
        WriteToLogicalName(HelpRouterName, ".\nSee external documentation.\n");
        break;
      }
      WriteToLogicalName(HelpRouterName, "\nSorry, no information available.\n\n");
    }
    if (status == HELP_MOVED_UP)
    {
      // After a step up the parent's text is not repeated; the prompt shows its name and "?"
      // brings the text back.
      if (stream != nullptr) std::fclose(stream);
    }
    else if (stream != nullptr)
      ShowEntryText(stream);

    bool inputGoesOn = ReadTopicLine(topics, menuName);
    if (HaltFlag || !inputGoesOn)
    {
      LeaveHelpMenus();
      break;
    }
  }
  DisableRouter(HelpRouterName);
  FreeTopics(topics);
}

void HelpPathFunction(void)
{
  int count = VerifyArgumentCount("help-path", NO_MORE_THAN, 1);
  if (count == -1) return;
  if (count == 0)
  {
    WriteToLogicalName(LN_WDIALOG, "The current help entries file is ");
    WriteToLogicalName(LN_WDIALOG, HelpPath != nullptr ? HelpPath : DefaultHelpPath);
    WriteToLogicalName(LN_WDIALOG, "\n");
    return;
  }
  if (HelpPath != nullptr && HelpFileLoaded)
  {
    WriteToLogicalName(LN_WDIALOG, "Releasing help entries from file ");
    WriteToLogicalName(LN_WDIALOG, HelpPath);
    WriteToLogicalName(LN_WDIALOG, "...\n");
    // This must come before the path is freed, because the file is looked up by that name.
    UnloadHelpFile(HelpPath);
    ReleaseHelpPathFile();
  }
  FreeText(HelpPath);
  HelpPath = nullptr;
  const char *name = NameArgument("help-path", 1);
  // The old path is already gone here, so a failing argument puts the default path back in effect.
  if (name == nullptr) return;
  HelpPath = CopyText(name);
  WriteToLogicalName(LN_WDIALOG, "Help entries file reset to ");
  WriteToLogicalName(LN_WDIALOG, name);
  WriteToLogicalName(LN_WDIALOG, "\n");
}

void FetchCommand(DATA_OBJECT *result)
{
  result->type = SYMBOL;
  result->value = FalseAtom;
  if (VerifyArgumentCount("fetch", EXACTLY, 1) == -1) return;
  const char *name = NameArgument("fetch", 1);
  if (name == nullptr) return;
  char message[80];
  int entries = LoadHelpFile(name, message, sizeof message);
  if (entries > 0)
  {
    result->type = INTEGER;
    result->value = InternInteger(entries);
    return;
  }
  WriteErrorHeader("TEXTPRO", 2, 0);
  WriteToLogicalName(LN_WERROR, "Unable to load file.\n");
  WriteToLogicalName(LN_WERROR, message[0] != '\0' ? message : "No entries found.");
  WriteToLogicalName(LN_WERROR, "\n");
}

int TossCommand(void)
{
  if (VerifyArgumentCount("toss", EXACTLY, 1) == -1) return 0;
  const char *name = NameArgument("toss", 1);
  if (name == nullptr) return 0;
  // Tossing the file that help itself uses also drops its path and router, so the next help call
  // loads the default file.
  if (HelpPath != nullptr && HelpFileLoaded && std::strcmp(name, HelpPath) == 0)
  {
    FreeText(HelpPath);
    HelpPath = nullptr;
    ReleaseHelpPathFile();
  }
  return UnloadHelpFile(name);
}

int PrintRegionCommand(void)
{
  if (VerifyArgumentCount("print-region", AT_LEAST, 2) == -1) return 0;
  DATA_OBJECT value;
  if (!VerifyArgumentType("print-region", 1, SYMBOL, &value)) return 0;
  const char *logicalName = ValueToString(value.value);
  const char *fileName = NameArgument("print-region", 2);
  if (fileName == nullptr) return 0;
  if (std::strcmp(logicalName, "t") == 0) logicalName = LN_STDOUT;

  HELP_TOPIC *topics = GatherTopicArguments(nullptr, 3);
  if (topics == nullptr) return 0;
  const char *menuName = nullptr;
  int status;
  // The menu reached stays current in the file record, so a later call for the same file starts
  // from there: after a call that opened menu A, a topic B is looked up below A until "^" steps
  // out.
  FILE *stream = FollowTopicPath(fileName, topics, &menuName, &status);
  FreeTopics(topics);
  // HELP_MOVED_UP is not refused, so a path that ends in "^" prints the parent's text, unlike in
  // the help dialogue.
  if (status == HELP_NO_FILE || status == HELP_NO_TOPIC || status == HELP_LEFT_TOP)
  {
    if (stream != nullptr) std::fclose(stream);
    return 0;
  }
  if (stream == nullptr) return 0;
  WriteToLogicalName(logicalName, "\n");
  char line[LineLimit + 1];
  while (ReadHelpLine(stream, line, sizeof line) != nullptr) WriteToLogicalName(logicalName, line);
  return 1;
}
