// The library's shared free functions that go through the window system:
// program start, text metrics, fatal errors, question boxes, beeps, debug
// output, temporary names and profile access.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kvapp.h"
#include "kvgdi.h"
#include "kvlibdata.h"
#include "kvutils.h"
#include "windows.h"

// Wraps window-system calls for the rest of the library, checking optional pointers before use and
// turning results into plain flags or numbers. Profile writes meet in WriteProfileText and reads
// in ReadProfileText, where a null file name selects the system-wide profile instead of a private
// one. The typed versions only convert between numbers and text around those two. FatalError and
// ReadProfileText work in the shared scratch buffer, so they overwrite whatever it held.
bool RunProgram(const char* commandLine) { return commandLine && WinExec(commandLine, SW_SHOW) >= 32; }

// Without a font, the one already selected in the window's device context is measured. The result
// is the distance between lines: a tmHeight of 16 with an external leading of 2 gives 18.
int GetFontCharSize(HWND window, int* averageWidth, int* lineHeight, kvFont* font) {
  HDC dc = GetDC(window);
  HGDIOBJ previous = 0;
  if (font) previous = SelectObject(dc, font->GetHandle(dc));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  // The font is taken out before the context is released, because a font still selected in a
  // device context cannot be deleted properly.
  if (font && previous) SelectObject(dc, previous);
  ReleaseDC(window, dc);
  int height = tm.tmHeight + tm.tmExternalLeading;
  if (averageWidth) *averageWidth = tm.tmAveCharWidth;
  if (lineHeight) *lineHeight = height;
  return height;
}

[[noreturn]] void FatalError(const char* message, const char* caption) {
  char* text = ScratchBuffer();
  std::snprintf(text, kvSCRATCH_SIZE, "%s: %s", caption ? caption : "", message ? message : "");
  FatalAppExit(0, text);
  // FatalAppExit does not come back; should it, the program still ends.
  std::abort();
}

void ErrorQuestion(const char* message, const char* caption) {
  std::string text = std::string(message ? message : "") + "\nContinue?";
  // Only an explicit No ends the program; a box that could not be shown returns 0, and execution
  // goes on.
  if (MessageBox(0, text.c_str(), caption, MB_ICONHAND | MB_YESNO) == IDNO) LibraryFatalExit();
}

// The value -1 asks for the simple beep instead of a sound assigned to a message type.
void Beep() { MessageBeep(static_cast<UINT>(-1)); }

uint32_t FreeMemory() { return GetFreeSpace(0); }

void DebugMessage(const char* format, ...) {
  // One buffer serves all calls, and vsnprintf cuts longer output to 1023 characters plus the
  // terminator.
  static char text[1024];
  va_list values;
  va_start(values, format);
  std::vsnprintf(text, sizeof text, format ? format : "", values);
  va_end(values);
  OutputDebugString(text);
}

void MakeTempFileName(const char* prefix, char* out, size_t outSize) {
  if (!out || outSize == 0) return;
  // The buffer starts zeroed, so a call that writes nothing leaves the caller with an empty
  // string.
  char name[4096] = {0};
  GetTempFileName(0, prefix ? prefix : "", 0, name);
  name[sizeof name - 1] = 0;
  std::snprintf(out, outSize, "%s", name);
}

// ---- profile access ----

bool WriteProfileText(const char* section, const char* key, const char* value, const char* file) {
  // A null value deletes the key and a null key deletes the whole section, as the profile calls
  // define it.
  return file ? WritePrivateProfileString(section, key, value, file) != 0
              : WriteProfileString(section, key, value) != 0;
}

bool WriteProfileFloat(const char* section, const char* key, double value, const char* file) {
  // The largest double has 309 digits before the point, so sign, point and four decimals still
  // fit. Four decimals are all that is kept: 0.123456 is stored as 0.1235.
  char text[400];
  std::snprintf(text, sizeof text, "%.4f", value);
  return WriteProfileText(section, key, text, file);
}

bool WriteProfileLong(const char* section, const char* key, int32_t value, const char* file) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
  return WriteProfileText(section, key, text, file);
}

bool WriteProfileInt(const char* section, const char* key, int16_t value, const char* file) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  return WriteProfileText(section, key, text, file);
}

// The text is read into the scratch buffer, which may hold the names asked
// for (a title or label handed back there): they are passed on as copies.
int ReadProfileText(const char* section, const char* key, char** copy, const char* file) {
  const kvTextCopy sectionCopy(section), keyCopy(key), fileCopy(file);
  section = sectionCopy.get();
  key = keyCopy.get();
  file = fileCopy.get();
  char* text = ScratchBuffer();
  text[0] = 0;
  // The default text marks a missing key. A key that is present but empty gives n == 0 and is
  // reported as absent too.
  int n = file ? GetPrivateProfileString(section, key, "$$default", text, static_cast<int>(kvSCRATCH_SIZE), file)
               : GetProfileString(section, key, "$$default", text, static_cast<int>(kvSCRATCH_SIZE));
  text[kvSCRATCH_SIZE - 1] = 0;
  if (n == 0 || std::strcmp(text, "$$default") == 0) return 0;
  // The copy belongs to the caller, who frees it with delete[], as ReadProfileValue does.
  if (copy) *copy = DuplicateString(text);
  return 1;
}

namespace {

// Reads the key's text and hands it to the conversion; 0 when absent.
template <typename Convert>
int ReadProfileValue(const char* section, const char* key, const char* file, Convert convert) {
  char* text = nullptr;
  // On an absent key the conversion is not run, so the caller's variable keeps the default it held
  // before.
  if (!ReadProfileText(section, key, &text, file)) return 0;
  convert(text);
  delete[] text;
  return 1;
}

}  // namespace

int ReadProfileFloat(const char* section, const char* key, double* value, const char* file) {
  return ReadProfileValue(section, key, file, [value](const char* t) {
    // Text that does not start with a number converts to 0 and still counts as found: "abc" stores
    // 0 and returns 1.
    if (value) *value = std::strtod(t, nullptr);
  });
}

int ReadProfileLong(const char* section, const char* key, int32_t* value, const char* file) {
  return ReadProfileValue(section, key, file, [value](const char* t) {
    if (value) *value = static_cast<int32_t>(std::strtol(t, nullptr, 10));
  });
}

int ReadProfileInt(const char* section, const char* key, int16_t* value, const char* file) {
  return ReadProfileValue(section, key, file, [value](const char* t) {
    if (value) *value = static_cast<int16_t>(std::strtol(t, nullptr, 10));
  });
}
