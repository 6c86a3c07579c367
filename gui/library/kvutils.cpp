// The library's shared free functions that need nothing of the windowing
// system: strings, ids, numbers, files, paths and matching.
#include "kvutils.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kvlibdata.h"
#include "kvlist.h"

// Gives the library its small building blocks, resting on the C library and a few POSIX calls.
// State that outlives a call sits in two id counters, in static text buffers and in the library's
// scratch buffer, so a returned text is valid only until its buffer is used again. The higher
// functions are built from the lower ones: copying and concatenating share one append loop, and
// the directory-list search combines the readability test, the absolute-path test and the
// directory stripping. Null arguments are mostly answered with null, false or an unchanged value.
char* DuplicateString(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  std::memcpy(copy, text, n + 1);
  return copy;
}

// ---- ids ----

namespace {

// The next id to hand out, not the last one given.
int32_t controlIdCounter = 100;

// Object ids start here, far above the small numbers rule code uses for
// counts and positions, and only grow.
constexpr int32_t kFirstObjectId = 1000000;
int32_t nextObjectId = kFirstObjectId;

}  // namespace

int32_t NewControlId() { return controlIdCounter++; }

// Keeps later NewControlId results clear of ids chosen elsewhere. With the counter at 100,
// registering 150 moves it to 151; registering 120 after that leaves it at 151.
int32_t RegisterControlId(int32_t id) {
  if (id >= controlIdCounter) controlIdCounter = id + 1;
  return controlIdCounter;
}

int32_t NewObjectId() {
  if (nextObjectId <= 0) return 0;  // every 32-bit id has been handed out
  int32_t id = nextObjectId;
  // Stepping past INT32_MAX would be signed overflow, so the counter drops to 0 instead, and the
  // test at the top then refuses every later call.
  nextObjectId = id == INT32_MAX ? 0 : id + 1;
  return id;
}

// ---- numbers and text ----

int16_t ToShortUnits(double value) {
  // NaN must be caught first: it fails both comparisons below and would reach the cast.
  if (std::isnan(value)) return 0;
  // The limits are tested on the double, since casting a value outside the 16-bit range is
  // undefined. So 40000.0 gives 32767, and -3.7 passes through and becomes -3.
  if (value <= -32768.0) return -32768;
  if (value >= 32767.0) return 32767;
  return static_cast<int16_t>(value);
}

void TextToInt(const char* text, int16_t& value) {
  // strtol stops at the first character that is no digit, so "12px" gives 12. A text without a
  // leading number, such as "abc", still overwrites the value, with 0.
  if (text && *text) value = static_cast<int16_t>(std::strtol(text, nullptr, 10));
}

void TextToLong(const char* text, int32_t& value) {
  if (text && *text) value = static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

void TextToFloat(const char* text, float& value) {
  if (text && *text) value = static_cast<float>(std::strtod(text, nullptr));
}

void TextToDouble(const char* text, double& value) {
  if (text && *text) value = std::strtod(text, nullptr);
}

namespace {

// A number text in its own buffer: the widest double in "%.2f" needs about
// 320 characters, so the buffer is sized for any value.
template <typename T>
const char* FormatInto(char (&buffer)[400], const char* format, T value) {
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

const char* IntToText(int16_t value) {
  static char buffer[400];
  return FormatInto(buffer, "%d", static_cast<int>(value));
}

const char* LongToText(int32_t value) {
  static char buffer[400];
  // The cast makes the argument agree with "%ld" on systems where int32_t is not long.
  return FormatInto(buffer, "%ld", static_cast<long>(value));
}

const char* RealToText(float value) {
  static char buffer[400];
  return FormatInto(buffer, "%.2f", static_cast<double>(value));
}

const char* DoubleToText(double value) {
  static char buffer[400];
  return FormatInto(buffer, "%.2lf", value);
}

// ---- files and paths ----

bool FileIsReadable(const char* name) {
  if (!name) return false;
  FILE* f = std::fopen(name, "r");
  if (!f) return false;
  std::fclose(f);
  return true;
}

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The position of the last slash or backslash, or npos.
size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

}  // namespace

// The path parts live in growing buffers, so a path of any length is taken
// whole instead of being cut.
const char* StripDirectory(const char* path) {
  static std::string buffer;
  if (!path) return nullptr;
  // The path is copied before the static buffer changes, so a result of an earlier call may be
  // passed in again.
  std::string p(path);
  size_t at = LastSeparator(p);
  buffer = at == std::string::npos ? p : p.substr(at + 1);
  return buffer.c_str();
}

const char* DirectoryOf(const char* path) {
  static std::string buffer;
  if (!path) return nullptr;
  buffer = path;
  size_t at = LastSeparator(buffer);
  if (at == std::string::npos) {
    buffer.clear();
    return nullptr;
  }
  buffer.resize(at);
  return at > 0 ? buffer.c_str() : nullptr;
}

// "&Save && E&xit\tCtrl+X" becomes "Save & Exit", and 11 is returned. The length is that of the
// text actually stored, after any cut.
size_t StripMenuCodes(const char* label, char* out, size_t outSize) {
  size_t n = 0;
  if (!out || outSize == 0) return 0;
  if (label) {
    for (const char* p = label; *p && *p != '\t'; p++) {
      if (*p == '&') {
        if (p[1] != '&') continue;  // a single ampersand marks the mnemonic
        p++;                        // a doubled one stands for itself
      }
      // One place stays reserved for the terminating zero: with outSize 4, "&Open" gives "Ope" and
      // 3.
      if (n + 1 >= outSize) break;
      out[n++] = *p;
    }
  }
  out[n] = 0;
  return n;
}

void Pause(int) {}

void FlushDisplay() {}

namespace {

// Cuts the text to fit and terminates it. The result is 1 even when there is no buffer to fill.
int CopyText(const char* text, char* buffer, size_t size) {
  if (buffer && size > 0) std::snprintf(buffer, size, "%s", text);
  return 1;
}

}  // namespace

int GetPlatformName(char* buffer, size_t size) { return CopyText("windows", buffer, size); }
int GetUserId(char* buffer, size_t size) { return CopyText("user", buffer, size); }
int GetHostName(char* buffer, size_t size) { return CopyText("unknown", buffer, size); }

// On POSIX systems remove also deletes an empty directory, not just a file.
bool RemoveFile(const char* name) { return name && std::remove(name) == 0; }
// Creates one level only, so the parent must exist; the process's umask narrows the 0777
// permissions.
bool MakeDirectory(const char* name) { return name && mkdir(name, 0777) == 0; }
bool RemoveDirectory(const char* name) { return name && rmdir(name) == 0; }
// An existing file under the new name is replaced, as POSIX rename does.
bool RenameFile(const char* from, const char* to) { return from && to && std::rename(from, to) == 0; }

// Asks for the entry's status without opening it, so directories and files that cannot be read
// count as existing too.
bool PathExists(const char* path) {
  struct stat st;
  return path && *path && stat(path, &st) == 0;
}

namespace {

// Appends at the current position of out, which stays open and belongs to the caller. Binary
// blocks keep the bytes unchanged.
bool AppendFile(FILE* out, const char* name) {
  FILE* in = std::fopen(name, "rb");
  if (!in) return false;
  char block[4096];
  size_t n;
  bool ok = true;
  while ((n = std::fread(block, 1, sizeof block, in)) > 0) {
    if (std::fwrite(block, 1, n, out) != n) {
      ok = false;
      break;
    }
  }
  std::fclose(in);
  return ok;
}

}  // namespace

bool ConcatenateFiles(const char* first, const char* second, const char* output) {
  // Both inputs are checked before the output is opened, because "wb" empties an existing file; a
  // missing input thus leaves the old output intact.
  if (!first || !second || !output || !FileIsReadable(first) || !FileIsReadable(second)) return false;
  FILE* out = std::fopen(output, "wb");
  if (!out) return false;
  bool ok = AppendFile(out, first) && AppendFile(out, second);
  // fclose stands first so that the file is closed even after a failed append. Its result counts
  // because buffered data may only be written, and fail, at that point. A failure leaves the
  // partial output in place.
  return std::fclose(out) == 0 && ok;
}

bool CopyFile(const char* source, const char* destination) {
  if (!source || !destination || !FileIsReadable(source)) return false;
  FILE* out = std::fopen(destination, "wb");
  if (!out) return false;
  bool ok = AppendFile(out, source);
  return std::fclose(out) == 0 && ok;
}

bool IsAbsolutePath(const char* path) {
  if (!path || !*path) return false;
  if (IsSeparator(path[0])) return true;
  // A drive letter and colon suffice, so "c:notes" counts as absolute. The cast is needed because
  // isalpha does not accept negative char values.
  return std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

void ToForwardSlashes(char* text) {
  if (!text) return;
  for (char* p = text; *p; p++) {
    if (*p == '\\') *p = '/';
    // Only A to Z are lowered; other bytes, accented letters among them, stay as they are.
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  }
}

void ToBackslashes(char* text) {
  if (!text) return;
  for (char* p = text; *p; p++) {
    if (*p == '/') *p = '\\';
  }
}

// ---- matching ----

bool HasWildcards(const char* text) { return text && std::strpbrk(text, "*?") != nullptr; }

// An asterisk matches any run of characters (none included), a question
// mark exactly one. Backtracking to the last asterisk keeps the work at
// pattern length times text length.
bool WildcardMatch(const char* pattern, const char* text) {
  if (!pattern || !text || !*pattern || !*text) return false;
  const char* p = pattern;
  const char* t = text;
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*t) {
    // The asterisk test precedes the literal comparison; otherwise an asterisk in the text would
    // use up the pattern's asterisk as an ordinary character.
    if (*p == '*') {
      star = p++;
      resume = t;
    } else if (*p && (*p == '?' || *p == *t)) {
      p++;
      t++;
    } else if (star) {
      // The last asterisk takes in one more character and the rest of the pattern is tried again.
      // For "a*bc" on "abbc", c fails against the second b, so matching resumes there and
      // succeeds.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') p++;
  return *p == 0;
}

namespace {

char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Does not look for terminating zeros, so n must not exceed the length of either text.
bool FoldedEqual(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; i++) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

}  // namespace

bool StringMatch(const char* pattern, const char* text, bool substring, bool exact) {
  if (!pattern || !text) return false;
  size_t np = std::strlen(pattern);
  size_t nt = std::strlen(text);
  if (substring) {
    if (np > nt) return false;
    // The bound keeps the compared stretch inside the text: 3 characters in a text of 5 are tried
    // at offsets 0 to 2.
    for (size_t i = 0; i + np <= nt; i++) {
      if (FoldedEqual(pattern, text + i, np)) return true;
    }
    return false;
  }
  if (exact) return np == nt && FoldedEqual(pattern, text, np);
  // Without either flag a prefix is enough, in both directions: "fi" agrees with "File" and "File"
  // with "fi". An empty text agrees with everything.
  return FoldedEqual(pattern, text, np < nt ? np : nt);
}

// ---- directory lists ----

void AddPathsFromVariable(const char* variable, kvStringList& list) {
  const char* value = variable ? std::getenv(variable) : nullptr;
  if (!value) return;
  std::string rest(value);
  size_t at = 0;
  while (at < rest.size()) {
    size_t end = rest.find_first_of(" ;", at);
    if (end == std::string::npos) end = rest.size();
    // Neighbouring separators produce no empty entries: "lib;;doc" adds "lib" and "doc".
    if (end > at) list.AddString(rest.substr(at, end - at).c_str());
    at = end + 1;
  }
}

bool PathInList(const char* path, const kvStringList& list) {
  if (!path) return false;
  for (kvNode* node = list.Head(); node; node = node->Successor()) {
    const char* entry = static_cast<const char*>(node->Payload());
    // The spelling is compared as a whole apart from letter case, so "a/b" and "a\b" count as
    // different directories.
    if (entry && StringMatch(path, entry, false, true)) return true;
  }
  return false;
}

void AddDirectoryOfFile(const char* path, kvStringList& list) {
  const char* directory = DirectoryOf(path);
  if (directory && !PathInList(directory, list)) list.AddString(directory);
}

// Directories and the name are joined with this system's separator, so that
// the combinations can be opened here.
const char* FindFileInPath(const char* file, const kvStringList& list) {
  if (!file) return nullptr;
  // A name that opens as given comes back as the caller's own pointer, not in the scratch buffer.
  if (FileIsReadable(file)) return file;
  // An absolute path that cannot be opened is searched for by its last part alone: "/old/a.txt" is
  // tried as "a.txt" in each listed directory. The string holds its own copy, independent of the
  // static buffer.
  std::string name = IsAbsolutePath(file) ? StripDirectory(file) : file;
  char* scratch = ScratchBuffer();
  for (kvNode* node = list.Head(); node; node = node->Successor()) {
    const char* directory = static_cast<const char*>(node->Payload());
    if (!directory) continue;
    std::string candidate = std::string(directory) + "/" + name;
    // Done here rather than with ToForwardSlashes, which would also lower the letters and miss
    // files on a case-sensitive system.
    for (char& c : candidate) {
      if (c == '\\') c = '/';
    }
    // The strict comparison leaves room for the terminating zero; a longer candidate is passed
    // over and the search goes on.
    if (candidate.size() < kvSCRATCH_SIZE && FileIsReadable(candidate.c_str())) {
      std::memcpy(scratch, candidate.c_str(), candidate.size() + 1);
      return scratch;
    }
  }
  return nullptr;
}

// Either pointer may be null; the return value repeats the major number.
int GetPlatformVersion(int* major, int* minor) {
  if (major) *major = 3;
  if (minor) *minor = 1;
  return 3;
}
