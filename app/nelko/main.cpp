// nelko: the NELKO engine's command loop on standard input and output.
// "-f FILE" (given once or more) runs each file as a batch file first.
//
// The parser and the evaluator recurse once per level of nesting, so the
// engine runs on a thread with a large stack: deeply nested commands then
// need far more memory than any real program before they could exhaust it.
#include <pthread.h>

#include <cstdio>

#include "commline.h"
#include "setup.h"
#include "sysdep.h"

namespace {

constexpr size_t EngineStackBytes = size_t(1) << 30; // reserved, committed as used

struct CommandLine {
  int count;
  char **arguments;
};

void *RunEngine(void *data)
{
  auto *line = static_cast<CommandLine *>(data);
  InitializeEngine();
  ProcessCommandLineBatchOption(line->count, line->arguments);
  CommandLoop(); // ends the process through the engine's exit
  return nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
  CommandLine line{argc, argv};
  pthread_attr_t attributes;
  pthread_t engine;
  if (pthread_attr_init(&attributes) == 0 && pthread_attr_setstacksize(&attributes, EngineStackBytes) == 0 &&
      pthread_create(&engine, &attributes, RunEngine, &line) == 0) {
    pthread_join(engine, nullptr);
    return 0;
  }
  // Without a thread of our own the engine runs on the main stack.
  RunEngine(&line);
  return 0;
}
