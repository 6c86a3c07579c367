// The common dialogs. The file dialogs take the input script's next "file"
// answer (a path or cancel) and the print dialog its next "print" answer;
// without one a headless run takes the default (a file dialog is
// cancelled, the print dialog confirmed) and a display asks the user. The
// record of thin calls keeps what each dialog was asked and answered.
#include "commdlg.h"

#include <sys/stat.h>

#include <cstring>

#include "gdiintern.h"
#include "trace.h"
#include "w16hooks.h"
#include "wintern.h"

namespace w16 {

namespace {

DWORD lastError = 0;

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The filter's entries as "description|pattern" texts.
std::string filterText(LPCSTR f) {
    std::string out;
    for (int k = 0; f && *f; ++k) {
        if (k) out += k % 2 ? "|" : ";";
        out += f;
        f += std::strlen(f) + 1;
    }
    return out;
}

std::string orEmpty(LPCSTR s) { return s ? s : ""; }

// A name typed without an extension takes the default one.
std::string withDefaultExtension(const std::string& path, LPCSTR ext) {
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!ext || !*ext || name.empty() || name.find('.') != std::string::npos) return path;
    return path + "." + ext;
}

// The chosen path into the caller's buffers; false (FNERR_BUFFERTOOSMALL,
// the size needed in the buffer's first two bytes) when it does not fit.
bool deliver(OPENFILENAME* ofn, const std::string& path) {
    if (!ofn->lpstrFile || path.size() + 1 > ofn->nMaxFile) {
        lastError = FNERR_BUFFERTOOSMALL;
        if (ofn->lpstrFile && ofn->nMaxFile >= 2) {
            WORD need = static_cast<WORD>(std::min<size_t>(path.size() + 1, 0xFFFF));
            std::memcpy(ofn->lpstrFile, &need, 2);
        }
        return false;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    size_t slash = path.rfind('/');
    size_t name = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');  // the extension follows the name's last dot
    if (dot != std::string::npos && dot < name) dot = std::string::npos;
    ofn->nFileOffset = static_cast<UINT>(name);
    ofn->nFileExtension = dot == std::string::npos ? 0 : static_cast<UINT>(dot + 1);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        size_t n = std::min<size_t>(path.size() - name, ofn->nMaxFileTitle - 1);
        std::memcpy(ofn->lpstrFileTitle, path.c_str() + name, n);
        ofn->lpstrFileTitle[n] = 0;
    }
    return true;
}

bool validSize(DWORD size, DWORD ours, DWORD documented) {
    if (size == ours || size == documented) return true;
    lastError = CDERR_STRUCTSIZE;
    return false;
}

BOOL fileDialog(OPENFILENAME* ofn, bool save) {
    const char* name = save ? "GetSaveFileName" : "GetOpenFileName";
    lastError = 0;
    if (!ofn || !validSize(ofn->lStructSize, sizeof(OPENFILENAME), W16_SIZEOF_OPENFILENAME)) return FALSE;
    std::string asked = std::string(name) + " \"" + orEmpty(ofn->lpstrTitle) + "\" filter \"" +
                        filterText(ofn->lpstrFilter) + "\" dir \"" + orEmpty(ofn->lpstrInitialDir) + "\" file \"" +
                        (ofn->lpstrFile ? std::string(ofn->lpstrFile) : std::string()) + "\"";
    for (;;) {
        std::string path;
        ScriptAnswer a = takeFileAnswer(&path);
        if (a == ScriptAnswer::NoAnswer) a = CurrentPresenter().AskFile(ofn, save, &path);
        if (a != ScriptAnswer::Given) {
            RecordEvent(asked + " -> cancel");
            return FALSE;
        }
        path = withDefaultExtension(path, ofn->lpstrDefExt);
        std::string caption = ofn->lpstrTitle ? ofn->lpstrTitle : save ? "Save As" : "Open";
        if (save && (ofn->Flags & OFN_OVERWRITEPROMPT) && exists(path)) {
            std::string q = path + " already exists.\nDo you want to replace it?";
            if (MessageBox(ofn->hwndOwner, q.c_str(), caption.c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
                continue;
        }
        if (!save && (ofn->Flags & OFN_FILEMUSTEXIST) && !exists(path)) {
            std::string q = path + "\nFile not found.\nCheck that the name is right.";
            MessageBox(ofn->hwndOwner, q.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        if (!deliver(ofn, path)) {
            RecordEvent(asked + " -> \"" + path + "\" does not fit");
            return FALSE;
        }
        RecordEvent(asked + " -> \"" + path + "\"");
        return TRUE;
    }
}

}  // namespace

}  // namespace w16

using namespace w16;

extern "C" {

BOOL WINAPI GetOpenFileName(LPOPENFILENAME ofn) {
    W16_TRACE("GetOpenFileName", ofn && ofn->lpstrTitle ? ofn->lpstrTitle : "");
    return fileDialog(ofn, false);
}

BOOL WINAPI GetSaveFileName(LPOPENFILENAME ofn) {
    W16_TRACE("GetSaveFileName", ofn && ofn->lpstrTitle ? ofn->lpstrTitle : "");
    return fileDialog(ofn, true);
}

BOOL WINAPI PrintDlg(LPPRINTDLG pd) {
    W16_TRACE("PrintDlg", pd ? pd->Flags : 0);
    lastError = 0;
    if (!pd || !validSize(pd->lStructSize, sizeof(PRINTDLG), W16_SIZEOF_PRINTDLG)) return FALSE;
    std::string folder;
    ScriptAnswer a = ScriptAnswer::Given;
    if (!(pd->Flags & PD_RETURNDEFAULT)) {
        a = takePrintAnswer(&folder);
        if (a == ScriptAnswer::NoAnswer) a = CurrentPresenter().AskPrint(pd, &folder);
    }
    if (a != ScriptAnswer::Given) {
        RecordEvent("PrintDlg -> cancel");
        return FALSE;
    }
    pd->hDC = 0;
    if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) pd->hDC = createPrinterDC(folder, !(pd->Flags & PD_RETURNDC));
    if (pd->nCopies == 0) pd->nCopies = 1;
    RecordEvent("PrintDlg -> ok \"" + folder + "\"");
    return TRUE;
}

DWORD WINAPI CommDlgExtendedError(void) { return lastError; }

}  // extern "C"
