// Free functions the library's classes and the environment share: string
// copies, control and object ids, number and text conversions, file and path
// functions, wildcard and label matching, menu-text cleaning, program start,
// error boxes and profile access.
//
// Functions that return a text in a static buffer keep it there until their
// next call; callers copy what they keep.
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>

#include "windows.h"

class kvStringList;
class kvFont;

// A new copy of the text (length + 1 bytes, free it with delete[]); null for
// a null text.
char* DuplicateString(const char* text);

// A private copy of a text argument; a null text stays null. The texts the
// library hands back live in its scratch buffer until the buffer's next use,
// so a call that uses the buffer before it is done with a text it was given
// works on such a copy.
class kvTextCopy {
 public:
  explicit kvTextCopy(const char* text) : present_(text != nullptr), text_(text ? text : "") {}
  const char* get() const { return present_ ? text_.c_str() : nullptr; }

 private:
  bool present_;
  std::string text_;
};

// Control ids of panel items come from one counter that starts at 100.
int32_t NewControlId();
// When id is not below the counter, the counter becomes id + 1; returns the
// counter.
int32_t RegisterControlId(int32_t id);

// Ids that rule code sees for library objects: a counter that starts well
// above small integers and never hands out a value twice. 0 (no id) once the
// 32-bit range is used up.
int32_t NewObjectId();

// A coordinate, size or radius in the window system's 16-bit units:
// truncated toward zero and clamped to -32768..32767; NaN gives 0.
int16_t ToShortUnits(double value);

// Text to number: when the text is present and not empty the value becomes
// its number, else it stays as it was.
void TextToInt(const char* text, int16_t& value);
void TextToLong(const char* text, int32_t& value);
void TextToFloat(const char* text, float& value);
void TextToDouble(const char* text, double& value);

// Numbers to text, each in its own static buffer.
const char* IntToText(int16_t value);     // "%d"
const char* LongToText(int32_t value);    // "%ld"
const char* RealToText(float value);      // "%.2f"
const char* DoubleToText(double value);   // "%.2lf"

bool FileIsReadable(const char* name);
// The part after the last slash or backslash (the whole text when none), in
// a static buffer; null for a null path.
const char* StripDirectory(const char* path);
// The path cut at its last slash or backslash, in a static buffer; null when
// that separator is missing or is the first character.
const char* DirectoryOf(const char* path);

// Copies a menu label without its ampersand marks (a doubled ampersand gives
// one) up to the first tab into out (at most outSize - 1 characters and a
// terminating zero); returns the length of the copy.
size_t StripMenuCodes(const char* label, char* out, size_t outSize);

// Starts a program; true when it started.
bool RunProgram(const char* commandLine);

// Average character width and line height (height plus external leading) of
// a window's text, with the font selected when one is given; returns the
// height.
int GetFontCharSize(HWND window, int* averageWidth, int* lineHeight, kvFont* font);

// Ends the program at once, showing "caption: message".
[[noreturn]] void FatalError(const char* message, const char* caption);

void Pause(int count);
void FlushDisplay();

// Fixed platform texts copied into a buffer of the given size; each returns 1.
int GetPlatformName(char* buffer, size_t size);  // "windows"
int GetUserId(char* buffer, size_t size);        // "user"
int GetHostName(char* buffer, size_t size);      // "unknown"

bool RemoveFile(const char* name);
bool MakeDirectory(const char* name);
bool RemoveDirectory(const char* name);
bool RenameFile(const char* from, const char* to);
bool PathExists(const char* path);
bool ConcatenateFiles(const char* first, const char* second, const char* output);
bool CopyFile(const char* source, const char* destination);

bool IsAbsolutePath(const char* path);
// In place: backslashes become slashes and capitals lower case.
void ToForwardSlashes(char* text);
// In place: slashes become backslashes.
void ToBackslashes(char* text);

bool HasWildcards(const char* text);
// Asterisks and question marks, case-sensitive.
bool WildcardMatch(const char* pattern, const char* text);
// Case-insensitive: pattern anywhere in text (substring), equal (exact), or
// agreeing over the length of the shorter one.
bool StringMatch(const char* pattern, const char* text, bool substring, bool exact);

// Directory lists: pieces of an environment variable split at blanks and
// semicolons; the directory of a file unless listed already; a
// case-insensitive membership test; and the first readable combination of a
// listed directory and a file name (in the scratch buffer), or null.
void AddPathsFromVariable(const char* variable, kvStringList& list);
void AddDirectoryOfFile(const char* path, kvStringList& list);
bool PathInList(const char* path, const kvStringList& list);
const char* FindFileInPath(const char* file, const kvStringList& list);

// A question box "message\nContinue?" with Yes and No; No ends the program
// through the library's fatal exit.
void ErrorQuestion(const char* message, const char* caption);
void Beep();
int GetPlatformVersion(int* major, int* minor);
uint32_t FreeMemory();
void DebugMessage(const char* format, ...);
// A unique temporary file name with the prefix, in out (at most outSize - 1
// characters and a terminating zero).
void MakeTempFileName(const char* prefix, char* out, size_t outSize);

// Profile (INI file) access; a null file means the system's own profile.
bool WriteProfileText(const char* section, const char* key, const char* value, const char* file);
bool WriteProfileFloat(const char* section, const char* key, double value, const char* file);
bool WriteProfileLong(const char* section, const char* key, int32_t value, const char* file);
bool WriteProfileInt(const char* section, const char* key, int16_t value, const char* file);
// 1 and a copy (free it with delete[]) when the key is present, else 0.
int ReadProfileText(const char* section, const char* key, char** copy, const char* file);
int ReadProfileFloat(const char* section, const char* key, double* value, const char* file);
int ReadProfileLong(const char* section, const char* key, int32_t* value, const char* file);
int ReadProfileInt(const char* section, const char* key, int16_t* value, const char* file);
