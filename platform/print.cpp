// Printing: each printer DC has a page, A4 at 96 dots per inch, that its
// drawing lands on; StartDoc begins a document, StartPage a white page, and
// EndPage writes the page as a PNG file named from the document
// ("Report-1.png", "Report-2.png", ...) in the DC's folder.
#include <cstdlib>
#include <map>
#include <memory>

#include "gdiintern.h"
#include "trace.h"
#include "w16hooks.h"
#include "wintern.h"

namespace w16 {

namespace {

struct PrintJob {
    std::string folder;
    bool inDoc = false;
    std::string document;  // the file name's stem, made safe
    int pages = 0;
    Surface page;
};

std::map<HDC, PrintJob>* jobs = nullptr;

PrintJob* jobOf(HDC h) {
    if (!jobs || !dcOf(h)) return nullptr;
    auto it = jobs->find(h);
    return it == jobs->end() ? nullptr : &it->second;
}

// A document name becomes a file name: letters, digits, '-', '_' and '.'
// stay, anything else (a '/' above all) becomes '_'; no leading dot.
std::string fileStem(const char* name) {
    std::string s;
    for (const char* p = name ? name : ""; *p && s.size() < 64; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || (c == '.' && !s.empty());
        s += keep ? static_cast<char>(c) : '_';
    }
    return s.empty() ? std::string("document") : s;
}

void blank(Surface& page) {
    page.px.assign(static_cast<size_t>(kPageW) * kPageH, 0xFFFFFF);
    page.w = kPageW;
    page.h = kPageH;
}

}  // namespace

void printerMade(HDC h, const std::string& folder) {
    if (!jobs) jobs = new std::map<HDC, PrintJob>();
    PrintJob job;
    job.folder = folder;
    if (job.folder.empty()) {
        const char* dir = std::getenv("W16_PRINT_DIR");
        job.folder = dir && *dir ? dir : ".";
    }
    (*jobs)[h] = std::move(job);
}

void printerGone(HDC h) {
    if (jobs) jobs->erase(h);
}

void resetPrinting() {
    delete jobs;
    jobs = nullptr;
}

Target pageTarget(const DCObj* dc) {
    Target t;
    PrintJob* job = jobOf(dc->h);
    if (!job || !job->inDoc || job->page.px.empty()) return t;
    t.px = job->page.px.data();
    t.w = job->page.w;
    t.h = job->page.h;
    t.clip = RECT{0, 0, t.w, t.h};
    if (dc->hasClip) IntersectRect(&t.clip, &t.clip, &dc->clip);
    t.ok = !IsRectEmpty(&t.clip);
    return t;
}

}  // namespace w16

using namespace w16;

extern "C" {

int WINAPI StartDoc(HDC hdc, const DOCINFO* info) {
    const char* name = info && info->lpszDocName ? info->lpszDocName : "";
    W16_TRACE("StartDoc", hdc, name);
    PrintJob* job = jobOf(hdc);
    if (!job || job->inDoc) return SP_ERROR;
    job->inDoc = true;
    job->document = fileStem(name);
    job->pages = 0;
    blank(job->page);
    RecordEvent(std::string("StartDoc \"") + name + "\"");
    return 1;
}

int WINAPI StartPage(HDC hdc) {
    W16_TRACE("StartPage", hdc);
    PrintJob* job = jobOf(hdc);
    if (!job || !job->inDoc) return SP_ERROR;
    blank(job->page);
    return 1;
}

int WINAPI EndPage(HDC hdc) {
    W16_TRACE("EndPage", hdc);
    PrintJob* job = jobOf(hdc);
    if (!job || !job->inDoc) return SP_ERROR;
    ++job->pages;
    std::string path = job->folder + "/" + job->document + "-" + std::to_string(job->pages) + ".png";
    bool ok = writePng(path.c_str(), job->page.w, job->page.h, job->page.px);
    RecordEvent("EndPage \"" + path + "\"" + (ok ? "" : " cannot be written"));
    blank(job->page);
    return ok ? 1 : SP_ERROR;
}

int WINAPI EndDoc(HDC hdc) {
    W16_TRACE("EndDoc", hdc);
    PrintJob* job = jobOf(hdc);
    if (!job || !job->inDoc) return SP_ERROR;
    job->inDoc = false;
    RecordEvent("EndDoc pages " + std::to_string(job->pages));
    return 1;
}

int WINAPI AbortDoc(HDC hdc) {
    PrintJob* job = jobOf(hdc);
    if (!job || !job->inDoc) return SP_ERROR;
    job->inDoc = false;
    RecordEvent("AbortDoc pages " + std::to_string(job->pages));
    return 1;
}

}  // extern "C"
