// nelko: the NELKO engine's command loop on standard input and output.
//
// The parser and the evaluator recurse once per level of nesting, so the
// engine runs on a thread with a large stack: deeply nested commands then
// need far more memory than any real program before they could exhaust it.
#include <pthread.h>

#include <cstdio>

#include "commline.h"
#include "setup.h"

namespace {

constexpr size_t EngineStackBytes = size_t(1) << 30; // reserved, committed as used

void *RunEngine(void *)
{
  InitializeEngine();
  CommandLoop(); // ends the process through the engine's exit
  return nullptr;
}

} // namespace

int main()
{
  pthread_attr_t attributes;
  pthread_t engine;
  if (pthread_attr_init(&attributes) == 0 && pthread_attr_setstacksize(&attributes, EngineStackBytes) == 0 &&
      pthread_create(&engine, &attributes, RunEngine, nullptr) == 0) {
    pthread_join(engine, nullptr);
    return 0;
  }
  // Without a thread of our own the engine runs on the main stack.
  RunEngine(nullptr);
  return 0;
}
