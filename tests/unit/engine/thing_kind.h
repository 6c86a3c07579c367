// thing_kind.h: "defthing", a construct kind that exists only in the tests.
// It keeps its constructs in module lists through the shared construct
// machinery, so the general paths (redefinition, deletion, listings, save
// order, imports) can be tested before any real kind of the language exists.
//
//   (defthing [module::]name ["comment"] token...)
//
// A thing named busy... refuses deletion; a body token "bad" is a syntax
// error; reading the name of a thing called "halt" sets the halt flag.
#ifndef THING_KIND_H
#define THING_KIND_H

#include <string>

#include "language_fixture.h"

namespace enginetest {

struct thing {
    struct constructBase header;
    short watched;
};

// Registers the kind, its module item kind, its save function, its commands
// (undefthing, ppdefthing, defthing-module, list-defthings, get-defthing-list),
// the watch item "things" and the portable kinds "defthing" and "defgadget"
// (the second has no constructs). Once per process.
void RegisterThingKind();
struct constructKind *ThingKind();
int ThingItemIndex();

// A thing of that name with its header prepared in the current module, in
// no list yet: for tests that link constructs behind the parser's back.
struct thing *NewThingRecord(const char *name);

// Every write to stdout, werror, wdisplay, wdialog and wtrace during the
// command, in order.
std::string Transcript(const std::string &command);
// Loads constructs from the text with the echo of a load on.
std::string LoadText(const std::string &text, int *result = nullptr);

class ThingTest : public LanguageTest {
  protected:
    void SetUp() override
    {
        LanguageTest::SetUp();
        RegisterThingKind();
    }
};

} // namespace enginetest

#endif
