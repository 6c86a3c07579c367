// Colours, the global list of colour objects, the colour database of named
// colours, and the lists of GDI objects that delete what they still hold.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kvlist.h"
#include "kvroot.h"

// A colour: red, green and blue and the matching colour value
// red + green * 256 + blue * 65536. Every colour registers itself in the
// global colour list while it exists. Only colours made with new are owned
// by that list at clean-up; colours inside other objects (or on the stack)
// belong to whoever holds them.
class kvColour : public kvRootObject {
 public:
  kvColour();
  // Only the low byte of each component is used.
  kvColour(int16_t red, int16_t green, int16_t blue);
  // From the colour database; unset when the name is not there.
  explicit kvColour(const char* name);
  kvColour(const kvColour& other);
  ~kvColour() override;

  // Copies the components, the value and the flag; this object stays
  // registered as itself.
  kvColour& operator=(const kvColour& other);

  static void* operator new(size_t size);
  static void operator delete(void* block);

  uint8_t Red() const { return red; }
  uint8_t Green() const { return green; }
  uint8_t Blue() const { return blue; }
  bool IsSet() const { return isSet != 0; }
  uint32_t PixelValue() const { return pixel; }
  // Stores the low bytes, sets the flag; returns the new colour value.
  uint32_t Set(int16_t red, int16_t green, int16_t blue);
  void Get(uint8_t* red, uint8_t* green, uint8_t* blue) const;
  // True when the global colour list deletes this colour at clean-up.
  bool OwnedByList() const { return madeWithNew; }

  int16_t isSet = 0;
  uint8_t red = 0;
  uint8_t blue = 0;
  uint8_t green = 0;
  uint32_t pixel = 0;

 private:
  void Register();
  bool madeWithNew = false;
};

// A list without keys that deletes every object it still holds when it is
// deleted itself.
class kvGDIList : public kvList {
 public:
  kvGDIList() = default;
  ~kvGDIList() override;
};

// The global list of every colour object. At its deletion it deletes the
// colours it owns (those made with new) and lets go of the others.
class kvColourList : public kvGDIList {
 public:
  kvColourList() = default;
  ~kvColourList() override;
};

// Named colours under upper-case names; owns its colours.
class kvColourDatabase : public kvList {
 public:
  kvColourDatabase();
  ~kvColourDatabase() override;

  // Appends the library's named colours in their fixed order.
  void Initialize();
  // Exact, case-sensitive; null when the name is not there.
  kvColour* LookupColour(const char* name) const;
  // The name of the first colour with the same components, or null.
  const char* FindName(const kvColour& colour) const;
};

extern kvColourList* kvGlobalColourList;
extern kvColourDatabase* kvGlobalColourDatabase;

// The stock colours, made by kvCreateStockObjects.
extern kvColour* kvStockBlack;
extern kvColour* kvStockWhite;
extern kvColour* kvStockRed;
extern kvColour* kvStockBlue;
extern kvColour* kvStockGreen;
extern kvColour* kvStockCyan;
extern kvColour* kvStockLightGrey;

void kvCreateStockColours();
void kvDeleteStockColours();
