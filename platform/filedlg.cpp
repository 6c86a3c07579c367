// The file dialog a user works: a name field over the list of the files of
// the current folder that match the chosen filter, the folder and the list
// of its subfolders ("[..]" goes up), the filter's drop-down list, OK and
// Cancel. A double click on a file chooses it, on a folder opens it; a
// name with '*' or '?' becomes the filter; a folder's name opens it.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "ctlintern.h"
#include "modalintern.h"

namespace w16 {

namespace {

// Runs a modal open or save dialog and hands back one path. showFileDialog keeps a FileDialog on
// its stack; run creates the controls, fills the lists and stays in runModal until command or
// accept sets done_. The lists show folder_ filtered by pattern_, so code that changes either one
// calls refresh afterwards. chosen_ tells OK from Cancel, and the path and the filter index reach
// the caller only after OK. These ids start at 200, clear of IDOK and IDCANCEL, which arrive at
// the same switch.
enum { kName = 200, kFiles, kFilter, kFolder, kFolders };

struct Filter {
    std::string text, pattern;
};

// Splits a run of NUL-terminated strings, taken in pairs and closed by an empty one: "Text",
// "*.txt", "" gives one Filter. A text with no pattern after it is dropped. The fallback entry
// keeps the result non-empty, which the constructor needs for its size() - 1.
std::vector<Filter> filtersOf(LPCSTR f) {
    std::vector<Filter> out;
    while (f && *f) {
        Filter x;
        x.text = f;
        f += std::strlen(f) + 1;
        if (!*f) break;
        x.pattern = f;
        f += std::strlen(f) + 1;
        out.push_back(x);
    }
    if (out.empty()) out.push_back(Filter{"All files (*.*)", "*.*"});
    return out;
}

bool isFolder(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// realpath resolves links and ".." and drops a trailing slash, so that folder_ can be compared
// with "/" and cut at its last slash. A path it cannot resolve is kept as given.
std::string canonical(const std::string& p) {
    char buf[PATH_MAX];
    return realpath(p.c_str(), buf) ? std::string(buf) : p;
}

// A pattern list such as "*.nlk;*.bat"; "*.*" matches every name.
bool matches(const std::string& patterns, const std::string& name) {
    size_t start = 0;
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        std::string p = patterns.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // fnmatch alone would ask for a dot in the name, so "*.*" is tested first to let a name
        // like README through.
        if (p == "*.*" || fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

class FileDialog {
public:
    FileDialog(OPENFILENAME* ofn, bool save) : ofn_(ofn), save_(save), filters_(filtersOf(ofn->lpstrFilter)) {
        char cwd[PATH_MAX];
        folder_ = ofn->lpstrInitialDir && *ofn->lpstrInitialDir ? ofn->lpstrInitialDir
                                                                  : (getcwd(cwd, sizeof cwd) ? cwd : "/");
        std::string start = ofn->lpstrFile ? ofn->lpstrFile : "";
        size_t slash = start.rfind('/');
        // The folder part of lpstrFile beats lpstrInitialDir, which beats the working directory:
        // "/a/b.txt" gives the folder "/a" and the name "b.txt", while "/b.txt" gives the folder
        // "/".
        if (slash != std::string::npos) {
            folder_ = slash == 0 ? "/" : start.substr(0, slash);
            start = start.substr(slash + 1);
        }
        folder_ = canonical(folder_);
        name_ = start;
        // nFilterIndex counts from 1, and 0 also means the first filter; an index past the end is
        // held at the last.
        size_t index = ofn->nFilterIndex > 0 ? ofn->nFilterIndex - 1 : 0;
        filter_ = std::min(index, filters_.size() - 1);
        pattern_ = filters_[filter_].pattern;
    }

    Answer run(std::string* path) {
        const char* title = ofn_->lpstrTitle ? ofn_->lpstrTitle : save_ ? "Save As" : "Open";
        dlg_ = createModalDialog(ofn_->hwndOwner, title, 424, 256,
                                 [this](HWND, UINT msg, WPARAM wp, LPARAM lp) { return command(msg, wp, lp); });
        if (!dlg_) return Answer::Cancelled;
        addControl(dlg_, "STATIC", "File &Name:", 0, -1, 8, 8, 150, 16);
        name = addControl(dlg_, "EDIT", name_.c_str(), WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kName, 8, 26, 150, 24);
        files = addControl(dlg_, "LISTBOX", "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, kFiles, 8, 56, 150, 140);
        addControl(dlg_, "STATIC", "List Files of &Type:", 0, -1, 8, 204, 160, 16);
        filter = addControl(dlg_, "COMBOBOX", "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, kFilter, 8,
                            222, 150, 120);
        addControl(dlg_, "STATIC", "&Directories:", 0, -1, 170, 8, 150, 16);
        where = addControl(dlg_, "STATIC", "", SS_NOPREFIX, kFolder, 170, 28, 158, 16);
        folders = addControl(dlg_, "LISTBOX", "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, kFolders, 170, 56,
                             150, 140);
        addControl(dlg_, "BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 336, 26, 80, 24);
        addControl(dlg_, "BUTTON", "Cancel", WS_TABSTOP, IDCANCEL, 336, 58, 80, 24);
        for (const Filter& f : filters_) SendMessage(filter, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.text.c_str()));
        SendMessage(filter, CB_SETCURSEL, static_cast<WPARAM>(filter_), 0);
        SendMessage(dlg_, DM_SETDEFID, IDOK, 0);
        // This has to follow the creation of the controls, because refresh sends to their handles;
        // done before ShowWindow, the dialog appears with its lists filled.
        refresh();
        ShowWindow(dlg_, SW_SHOW);
        SetFocus(name);
        runModal(dlg_, ofn_->hwndOwner, done_);
        if (!chosen_) return Answer::Cancelled;
        ofn_->nFilterIndex = static_cast<DWORD>(filter_ + 1);
        *path = result_;
        return Answer::Given;
    }

private:
    void refresh() {
        SendMessage(files, LB_RESETCONTENT, 0, 0);
        SendMessage(folders, LB_RESETCONTENT, 0, 0);
        // A long folder keeps its last 16 characters behind three dots, 19 in all:
        // "/home/user/projects/demo" is shown as "...er/projects/demo".
        SetWindowText(where, folder_.size() > 19 ? ("..." + folder_.substr(folder_.size() - 16)).c_str() : folder_.c_str());
        std::vector<std::string> names, dirs;
        if (folder_ != "/") dirs.push_back("..");
        if (DIR* d = opendir(folder_.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string n = e->d_name;
                if (n == "." || n == ".." || n[0] == '.') continue;
                // Folders are tested first and skip the pattern, so that the user can still walk
                // through them when the filter is "*.txt".
                if (isFolder(folder_ + "/" + n)) dirs.push_back(n);
                else if (matches(pattern_, n)) names.push_back(n);
            }
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        // The sort starts after "..", which stays on top; the root folder has no such entry and is
        // sorted from its beginning.
        std::sort(dirs.begin() + (folder_ != "/" ? 1 : 0), dirs.end());
        for (const std::string& n : names) SendMessage(files, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
        for (const std::string& n : dirs) {
            std::string shown = "[" + n + "]";
            SendMessage(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
        }
    }

    std::string itemText(HWND list, int i) {
        LRESULT n = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        if (n < 0) return "";
        // One byte more than the length, for the NUL that LB_GETTEXT writes; the resize below
        // takes it off again.
        std::string s(static_cast<size_t>(n) + 1, '\0');
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
        s.resize(static_cast<size_t>(n));
        return s;
    }

    void open(const std::string& folder) {
        folder_ = canonical(folder);
        SetWindowText(name, "");
        refresh();
    }

    // Takes the field in a fixed order: a wildcard becomes the pattern, a folder is opened, and
    // anything else is the answer. The first two leave done_ alone, so the dialog stays up. An
    // empty field or one of blanks does nothing.
    void accept() {
        std::string text = fieldText(name);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        if (text.empty()) return;
        if (text.find_first_of("*?") != std::string::npos) {
            pattern_ = text;
            refresh();
            return;
        }
        std::string p = text[0] == '/' ? text : (folder_ == "/" ? "/" : folder_ + "/") + text;
        if (isFolder(p)) {
            open(p);
            return;
        }
        result_ = p;
        chosen_ = true;
        done_ = true;
    }

    BOOL command(UINT msg, WPARAM wp, LPARAM lp) {
        if (msg != WM_COMMAND) return FALSE;
        // The notification code is in the high word of lp; the signed cast keeps negative codes
        // negative.
        int code = static_cast<int16_t>(HIWORD(lp));
        switch (wp) {
            case IDOK: accept(); return TRUE;
            case IDCANCEL: done_ = true; return TRUE;
            case kFiles: {
                int sel = static_cast<int>(SendMessage(files, LB_GETCURSEL, 0, 0));
                if (sel < 0) return TRUE;
                if (code == LBN_SELCHANGE) SetWindowText(name, itemText(files, sel).c_str());
                if (code == LBN_DBLCLK) {
                    SetWindowText(name, itemText(files, sel).c_str());
                    accept();
                }
                return TRUE;
            }
            case kFolders: {
                int sel = static_cast<int>(SendMessage(folders, LB_GETCURSEL, 0, 0));
                if (code != LBN_DBLCLK || sel < 0) return TRUE;
                std::string d = itemText(folders, sel);
                d = d.size() > 2 ? d.substr(1, d.size() - 2) : d;
                // For ".." the path is cut at its last slash but keeps at least one character:
                // "/home/user" becomes "/home", and "/home" becomes "/" rather than an empty
                // string.
                open(d == ".." ? folder_.substr(0, std::max<size_t>(1, folder_.rfind('/'))) : folder_ + "/" + d);
                return TRUE;
            }
            case kFilter:
                if (code == CBN_SELCHANGE) {
                    int sel = static_cast<int>(SendMessage(filter, CB_GETCURSEL, 0, 0));
                    if (sel >= 0 && sel < static_cast<int>(filters_.size())) {
                        filter_ = static_cast<size_t>(sel);
                        pattern_ = filters_[filter_].pattern;
                        refresh();
                    }
                }
                return TRUE;
            default:
                return FALSE;
        }
    }

    OPENFILENAME* ofn_;
    bool save_;
    std::vector<Filter> filters_;
    // Counts from 0, and run adds the 1 for the caller. A typed wildcard changes pattern_ alone,
    // so pattern_ can differ from this filter's own.
    size_t filter_ = 0;
    std::string folder_, name_, pattern_, result_;
    HWND dlg_ = 0, name = 0, files = 0, filter = 0, where = 0, folders = 0;
    bool done_ = false, chosen_ = false;
};

}  // namespace

Answer showFileDialog(OPENFILENAME* ofn, bool save, std::string* path) {
    if (!ofn) return Answer::Cancelled;
    FileDialog d(ofn, save);
    return d.run(path);
}

}  // namespace w16
