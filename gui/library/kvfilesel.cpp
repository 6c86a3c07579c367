// The file selector over the common file dialogs.
#include "kvfilesel.h"

#include <cstring>
#include <string>

#include "commdlg.h"
#include "kvutils.h"
#include "kvsyswin.h"
#include "kvwindow.h"

char* ShowFileSelector(const char* title, const char* directory, const char* fileName, const char* extension,
                       const char* wildcard, int32_t style, kvGenericWindow* parent, int, int) {
  constexpr size_t kPathSize = 400;
  static char path[kPathSize];
  char fileTitle[50] = {0};
  kvSysWindow* parentSys = parent ? parent->GetSysWindow() : nullptr;

  // The last answer, in the buffer the default name is copied into, may be
  // given again (as the default name or folder): the texts are used as
  // copies.
  const kvTextCopy titleCopy(title), directoryCopy(directory), fileNameCopy(fileName), extensionCopy(extension),
      wildcardCopy(wildcard);
  title = titleCopy.get();
  directory = directoryCopy.get();
  fileName = fileNameCopy.get();
  extension = extensionCopy.get();
  wildcard = wildcardCopy.get();

  std::strncpy(path, fileName ? fileName : "", kPathSize - 1);
  path[kPathSize - 1] = 0;

  // One entry, "Files (wildcard)" matching the wildcard, built at the
  // wildcard's own length; the list ends in a second NUL.
  std::string pattern = wildcard ? wildcard : "*.*";
  std::string filter = "Files (" + pattern + ")";
  filter.push_back('\0');
  filter += pattern;
  filter.push_back('\0');
  filter.push_back('\0');

  OPENFILENAME ofn{};
  ofn.lStructSize = W16_SIZEOF_OPENFILENAME;
  ofn.hwndOwner = parentSys ? parentSys->hwnd : 0;
  ofn.hInstance = 0;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrCustomFilter = nullptr;
  ofn.nMaxCustFilter = 0;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = path;
  ofn.nMaxFile = kPathSize;
  ofn.lpstrFileTitle = fileTitle;
  ofn.nMaxFileTitle = sizeof fileTitle;
  ofn.lpstrInitialDir = directory;
  ofn.lpstrTitle = title;
  ofn.Flags = 0;
  if (style & kvFILE_OVERWRITE_PROMPT) ofn.Flags |= OFN_OVERWRITEPROMPT;
  if (style & kvFILE_HIDE_READONLY) ofn.Flags |= OFN_HIDEREADONLY;
  ofn.lpstrDefExt = extension;
  BOOL chosen = (style & kvFILE_SAVE) ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
  return chosen ? path : nullptr;
}
