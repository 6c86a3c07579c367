// Input: the pointer, the keyboard state and the queue of injected input,
// turned into mouse and key messages when the message queue reaches them.
#ifndef W16_INPUT_H
#define W16_INPUT_H

#include "windows.h"

namespace w16 {

struct RawInput {
    enum Type { Move, Button, Key, Char } type = Move;
    int button = 0;  // 0 left, 1 right, 2 middle
    bool down = false;
    POINT pt{};      // screen coordinates
    int vk = 0;
    int ch = 0;
    DWORD time = 0;
};

void queueInput(const RawInput& in);
HCURSOR currentCursor();
bool inputQueued();
// The message of the first queued input, converted once (hit-testing,
// capture, focus and key state as they are now); hwnd 0 when it reaches no
// window.
bool peekInput(MSG* out);
void dropInput();
// The character TranslateMessage makes of a key going down, or -1.
int charForKey(WPARAM vk);
// The virtual key and shift state that type a character on the keyboard, or
// vk 0 when no key types it.
void keyForChar(int ch, int* vk, bool* shift);

}  // namespace w16

#endif
