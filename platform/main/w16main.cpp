// The program start-up: our main hands the command line to the program's
// WinMain through the window system's start-up.
#include "w16hooks.h"

int main(int argc, char** argv) { return w16::Start(argc, argv, WinMain); }
