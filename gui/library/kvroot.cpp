// The root object of the library.
#include "kvroot.h"

namespace {

int32_t liveObjects = 0;

}  // namespace

kvRootObject::kvRootObject() { liveObjects++; }

kvRootObject::kvRootObject(const kvRootObject& other) : kindId(other.kindId) { liveObjects++; }

kvRootObject::~kvRootObject() { liveObjects--; }

int32_t kvRootObject::LiveCount() { return liveObjects; }
