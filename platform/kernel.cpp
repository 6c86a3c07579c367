// KERNEL: the program instance and start-up, the module path, program start,
// fatal exit, debug output, temporary names, free memory, the profile calls
// (an in-memory table) and the string helpers; also the reset of the whole
// window system and the record of thin calls.
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "handles.h"
#include "trace.h"
#include "w16hooks.h"
#include "wintern.h"

extern char** environ;

namespace w16 {

namespace {

struct KernelState {
    HINSTANCE instance = 0;
    std::map<std::string, std::string> profile;
    std::vector<std::string> events;
    int tempCounter = 0;
};

KernelState* ks = nullptr;
std::string* modulePath = nullptr;
std::string* dumpPath = nullptr;

KernelState& K() {
    ensureInit();
    return *ks;
}

std::string profileKey(LPCSTR file, LPCSTR section, LPCSTR key) {
    std::string k = file ? file : "WIN.INI";
    k += '\x1f';
    for (const char* p = section ? section : ""; *p; ++p) k += static_cast<char>(std::tolower(*p));
    k += '\x1f';
    for (const char* p = key ? key : ""; *p; ++p) k += static_cast<char>(std::tolower(*p));
    return k;
}

int copyOut(const std::string& s, LPSTR buf, int max) {
    if (!buf || max <= 0) return 0;
    int n = std::min<int>(max - 1, static_cast<int>(s.size()));
    std::memcpy(buf, s.data(), static_cast<size_t>(n));
    buf[n] = 0;
    return n;
}

}  // namespace

void initKernel() {
    ks = new KernelState();
    ks->instance = allocHandle(Kind::Instance, ks);
}

void resetKernel() {
    delete ks;
    ks = nullptr;
}

HINSTANCE programInstance() { return K().instance; }

void RecordEvent(const std::string& line) { K().events.push_back(line); }

std::vector<std::string> TakeEvents() {
    std::vector<std::string> r;
    r.swap(K().events);
    return r;
}

const std::vector<std::string>& eventsSoFar() { return K().events; }

void setDumpAtExit(const char* path) {
    delete dumpPath;
    dumpPath = path && *path ? new std::string(path) : nullptr;
}

[[noreturn]] void endRun(int code, const std::string& message) {
    std::fflush(stdout);
    if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
    if (dumpPath) WriteDump(dumpPath->c_str());
    std::fflush(nullptr);
    std::_Exit(code);
}

void writeDumpAtExit() {
    if (dumpPath) WriteDump(dumpPath->c_str());
}

void Reset() {
    resetDde();
    resetPrinting();
    resetScript();
    resetDrops();
    resetTrace();
    resetResources();
    resetMenus();
    resetInput();
    resetQueue();
    resetUser();
    resetGdi();
    resetKernel();
    resetHandles();
}

HINSTANCE Instance() { return programInstance(); }

}  // namespace w16

using namespace w16;

extern "C" {

int WINAPI GetModuleFileName(HINSTANCE inst, LPSTR buf, int max) {
    if (!buf || max <= 0) return 0;
    buf[0] = 0;
    if (inst != programInstance()) return 0;
    std::string path;
    if (modulePath) {
        path = *modulePath;
    } else {
        char b[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", b, sizeof b - 1);
        if (n > 0) path.assign(b, static_cast<size_t>(n));
    }
    return copyOut(path, buf, max);
}

HINSTANCE WINAPI GetModuleHandle(LPCSTR) { return programInstance(); }

void WINAPI FatalAppExit(UINT, LPCSTR text) {
    std::string t = text ? text : "";
    RecordEvent("FatalAppExit \"" + t + "\"");
    endRun(W16_EXIT_FATAL, "FatalAppExit: " + t);
}

void WINAPI FatalExit(int code) { endRun(W16_EXIT_FATAL, "FatalExit: " + std::to_string(code)); }

namespace {

// The words of a command line: blanks and tabs part them, double quotes
// group a word that holds blanks.
std::vector<std::string> commandWords(const char* line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (const char* p = line; *p; ++p) {
        if (*p == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (*p == ' ' || *p == '\t')) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += *p;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

// The programs WinExec started that may not have been waited for yet.
std::vector<pid_t>& startedPrograms() {
    static std::vector<pid_t> pids;
    return pids;
}

// Waits for the started programs that have ended, so that none stays
// behind as a zombie for the rest of the run.
void waitForEndedPrograms() {
    std::erase_if(startedPrograms(), [](pid_t pid) {
        int status;
        return waitpid(pid, &status, WNOHANG) != 0;
    });
}

}  // namespace

// The program is started as the system's loader starts one: the first word
// names it (looked for along PATH) and the other words are its arguments. No
// shell reads the text, so none of its characters can start anything else.
// The program runs on its own, and is waited for by a later call once it
// has ended; a program that cannot be started answers 2 (file not found).
UINT WINAPI WinExec(LPCSTR cmdLine, UINT show) {
    W16_TRACE("WinExec", cmdLine ? cmdLine : "", show);
    if (!cmdLine || !*cmdLine) return 2;
    RecordEvent(std::string("WinExec \"") + cmdLine + "\"");
    std::vector<std::string> words = commandWords(cmdLine);
    if (words.empty()) return 2;
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid;
    waitForEndedPrograms();
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 2;
    startedPrograms().push_back(pid);
    return 33;
}

FARPROC WINAPI MakeProcInstance(FARPROC proc, HINSTANCE) { return proc; }

void WINAPI FreeProcInstance(FARPROC) {}

void WINAPI OutputDebugString(LPCSTR text) {
    if (text) RecordEvent(std::string("OutputDebugString \"") + text + "\"");
}

int WINAPI GetTempFileName(BYTE, LPCSTR prefix, UINT unique, LPSTR buf) {
    if (!buf) return 0;
    // Callers pass buffers of the platform's 144 characters: a longer
    // temporary directory gives way to /tmp.
    const char* dir = std::getenv("TMPDIR");
    if (!dir || !*dir || std::strlen(dir) > 100) dir = "/tmp";
    std::string p = prefix ? std::string(prefix).substr(0, 3) : std::string("tmp");
    UINT n = unique ? unique : static_cast<UINT>((getpid() + ++K().tempCounter) & 0xFFFF);
    char name[PATH_MAX];
    std::snprintf(name, sizeof name, "%s/~%s%04X.TMP", dir, p.c_str(), n);
    if (!unique) {
        FILE* f = std::fopen(name, "wx");
        if (f) std::fclose(f);
    }
    std::strcpy(buf, name);
    return n;
}

DWORD WINAPI GetFreeSpace(UINT) { return 16u * 1024u * 1024u; }

int WINAPI GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, int max,
                                   LPCSTR file) {
    auto& p = K().profile;
    auto it = p.find(profileKey(file, section, key));
    return copyOut(it != p.end() ? it->second : std::string(def ? def : ""), buf, max);
}

BOOL WINAPI WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    auto& p = K().profile;
    if (!value) p.erase(profileKey(file, section, key));
    else p[profileKey(file, section, key)] = value;
    return TRUE;
}

int WINAPI GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, int max) {
    return GetPrivateProfileString(section, key, def, buf, max, nullptr);
}

BOOL WINAPI WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    return WritePrivateProfileString(section, key, value, nullptr);
}

DWORD WINAPI GetVersion(void) { return 0x0A03; }

int WINAPI lstrlen(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

LPSTR WINAPI lstrcpy(LPSTR dst, LPCSTR src) {
    if (dst && src) std::strcpy(dst, src);
    return dst;
}

LPSTR WINAPI lstrcat(LPSTR dst, LPCSTR src) {
    if (dst && src) std::strcat(dst, src);
    return dst;
}

int WINAPI lstrcmp(LPCSTR a, LPCSTR b) { return std::strcmp(a ? a : "", b ? b : ""); }

int WINAPI lstrcmpi(LPCSTR a, LPCSTR b) { return strcasecmp(a ? a : "", b ? b : ""); }

}  // extern "C"

namespace w16 {

namespace {

// X11 when there is a display and no input script drives the run, or when
// W16_PRESENTER asks for it; headless otherwise.
void choosePresenter() {
    const char* want = std::getenv("W16_PRESENTER");
    const char* display = std::getenv("DISPLAY");
    const char* script = std::getenv("W16_SCRIPT");
    bool x11 = want ? std::strcmp(want, "x11") == 0 : display && *display && !(script && *script);
    if (!x11) return;
    if (auto p = MakeX11Presenter(nullptr)) SetPresenter(std::move(p));
    else std::fprintf(stderr, "w16: the X display cannot be used; running headless\n");
}

}  // namespace

int Start(int argc, char** argv, W16ENTRY entry) {
    delete modulePath;
    modulePath = nullptr;
    char b[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", b, sizeof b - 1);
    if (n > 0) modulePath = new std::string(b, static_cast<size_t>(n));
    else if (argc > 0 && argv[0]) modulePath = new std::string(argv[0]);
    std::string cmd;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) cmd += ' ';
        cmd += argv[i];
    }
    if (const char* s = std::getenv("W16_SCRIPT"); s && *s) {
        std::string err;
        if (!LoadScriptFile(s, &err)) endRun(W16_EXIT_SCRIPT_ERROR, "w16: " + err);
    }
    static FILE* traceFile = nullptr;
    if (const char* t = std::getenv("W16_TRACE"); t && *t) {
        traceFile = std::fopen(t, "w");
        if (traceFile) SetTrace(true, traceFile);
    }
    setDumpAtExit(std::getenv("W16_DUMP"));
    choosePresenter();
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back(0);
    int code = entry(programInstance(), 0, line.data(), SW_SHOWNORMAL);
    writeDumpAtExit();
    if (traceFile) {
        SetTrace(false, nullptr);
        std::fclose(traceFile);
        traceFile = nullptr;
    }
    return code;
}

}  // namespace w16
