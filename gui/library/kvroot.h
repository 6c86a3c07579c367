// The root of every library class (a virtual destructor and a 16-bit kind
// id) and the kind ids of the library's type tree.
#pragma once

#include <cstdint>

// Kind ids, shared by the library and the GUI functions.
enum : int16_t {
  kvKIND_ANY = 0,
  kvKIND_WINDOW = 1,
  kvKIND_DIALOG_BOX = 2,
  kvKIND_ITEM = 3,
  kvKIND_PANEL = 4,
  kvKIND_CANVAS = 5,
  kvKIND_TEXT_WINDOW = 6,
  kvKIND_FRAME = 7,
  kvKIND_BUTTON = 8,
  kvKIND_TEXT = 9,
  kvKIND_MESSAGE = 10,
  kvKIND_CHOICE = 11,
  kvKIND_LIST_BOX = 12,
  kvKIND_SLIDER = 13,
  kvKIND_CHECK_BOX = 14,
  kvKIND_MENU = 15,
  kvKIND_MENU_BAR = 16,
  kvKIND_MULTI_TEXT = 17,
  kvKIND_RADIO_BOX = 18,
  kvKIND_EVENT = 20,
  kvKIND_DC = 21,
  kvKIND_CANVAS_DC = 22,
  kvKIND_POSTSCRIPT_DC = 23,
  kvKIND_PRINTER_DC = 24,
  kvKIND_METAFILE_DC = 25,
  kvKIND_MEMORY_DC = 26,
  kvKIND_MOUSE_EVENT = 27,
  kvKIND_KEY_EVENT = 29,
  kvKIND_COMMAND_EVENT = 30,
  kvKIND_PEN = 40,
  kvKIND_BRUSH = 41,
  kvKIND_FONT = 42,
  kvKIND_ICON = 42,
  kvKIND_BITMAP = 43,
  kvKIND_METAFILE = 44,
  kvKIND_TIMER = 45,
  kvKIND_COLOUR = 46,
  kvKIND_CURSOR = 48,
  kvKIND_DDE_CLIENT = 60,
  kvKIND_DDE_SERVER = 61,
  kvKIND_DDE_CONNECTION = 62,
  kvKIND_HELP_INSTANCE = 63,
  kvKIND_LIST = 70,
  kvKIND_STRING_LIST = 71,
  kvKIND_HASH_TABLE = 72,
  kvKIND_NODE = 73,
  kvKIND_APPLICATION = 74,
  kvKIND_ENHANCED_DIALOG = 80,
};

// The root of every library class. Its constructor sets the kind id to 0
// ("any"); each derived constructor overwrites it with its own kind id.
class kvRootObject {
 public:
  kvRootObject();
  kvRootObject(const kvRootObject& other);
  kvRootObject& operator=(const kvRootObject&) { return *this; }
  virtual ~kvRootObject();

  // How many library objects exist right now; clean-up checks use it.
  static int32_t LiveCount();

  int16_t kindId = kvKIND_ANY;
};
