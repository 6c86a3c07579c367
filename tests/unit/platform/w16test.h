// Shared pieces of the window-system tests: a fresh window system per test
// and a window class whose procedure records the messages it receives.
#ifndef W16TEST_H
#define W16TEST_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "w16hooks.h"
#include "windows.h"

struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

// Every message any window of the recording classes receives, in order.
std::vector<Seen>& seen();
// Per-window hooks run before the default procedure; a hook that returns
// true with a result answers the message itself.
using Hook = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;
void setHook(Hook hook);

LRESULT CALLBACK recordingProc(HWND, UINT, WPARAM, LPARAM);

class W16Test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Registers "rec" (no class style), "recdbl" (CS_DBLCLKS) and "recown" (CS_OWNDC).
    void registerClasses();
    HWND top(const char* title, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, int x = 10, int y = 10,
             int w = 300, int h = 200, const char* cls = "rec");
    HWND child(HWND parent, int id, int x, int y, int w, int h, const char* cls = "rec",
               DWORD style = WS_CHILD | WS_VISIBLE);
    // The messages of one kind seen by a window.
    std::vector<Seen> of(HWND h, UINT msg) const;
    // Dispatches every waiting message (never blocks).
    void drain();
};

#endif
