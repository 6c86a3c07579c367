// sysdep.cpp: the system-dependent end of the process, replaceable so that
// tests can observe the exit code.
#include "sysdep.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <spawn.h>
#include <sys/stat.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "argacces.h"
#include "evaluatn.h"
#include "filecom.h"
#include "prntutil.h"
#include "router.h"
#include "symbol.h"

namespace {

// Puts process exit, program starts, random draws and file access behind plain functions whose
// state sits in file-scope variables. The exit function and the program starter are pointers that
// are never null, since installing null puts the standard one back. gensystem joins its arguments
// into one command line and runs the installed hooks around ProgramStart. The binary input
// functions share one stream: OpenBinaryInput sets it, reads and skips move along it, and
// CloseBinaryInput clears it, after which they do nothing.
void StandardExit(int exitCode) { std::exit(exitCode); }

SYSTEM_EXIT_FUNCTION ExitFunction = StandardExit;

} // namespace

void SystemExit(int exitCode) { ExitFunction(exitCode); }

// Hands back the function that was in force, so a caller can reinstall it when done.
SYSTEM_EXIT_FUNCTION InstallSystemExit(SYSTEM_EXIT_FUNCTION function)
{
    SYSTEM_EXIT_FUNCTION previous = ExitFunction;
    ExitFunction = (function != nullptr) ? function : StandardExit;
    return previous;
}

namespace
{
SYSTEM_HOOK BeforeSystemHook = nullptr;
SYSTEM_FLAG_HOOK AfterSystemFlagHook = nullptr;
SYSTEM_HOOK AfterSystemHook = nullptr;

// Splits a command line into words at blanks and tabs; double quotes group a
// word that holds blanks.
std::vector<std::string> CommandLineWords(const char *commandLine)
{
  std::vector<std::string> words;
  std::string word;
  // inWord is kept apart from the word's text so that a pair of quotes with nothing between them
  // still counts as an empty word.
  bool inWord = false, quoted = false;
  for (const char *p = commandLine; *p != '\0'; p++)
  {
    // A quote may open or close inside a word: ab"c d"e gives the single word abc de. The quotes
    // themselves are not stored, and an unclosed one groups everything to the end of the line.
    if (*p == '"')
    {
      quoted = !quoted;
      inWord = true;
    }
    else if (!quoted && (*p == ' ' || *p == '\t'))
    {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    }
    else
    {
      word += *p;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

int StandardProgramStart(const char *commandLine)
{
  std::vector<std::string> words = CommandLineWords(commandLine);
  if (words.empty()) return 1;
  std::vector<char *> argv;
  // argv points into the strings of words, so words must stay alive and unchanged until the
  // program has been started.
  for (auto &word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // Output still buffered here is written first, so that it appears ahead of what the program
  // prints.
  std::fflush(stdout);
  pid_t child;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 1;
  int status;
  // A signal can interrupt the wait with EINTR although the child still runs, so the wait is taken
  // up again.
  while (waitpid(child, &status, 0) == -1 && errno == EINTR)
  {
  }
  return 1;
}

PROGRAM_START_FUNCTION ProgramStart = StandardProgramStart;

// The system's random numbers: the 32-bit Mersenne Twister, giving exactly
// what std::mt19937 gives, reduced to 0..32767. The state is twisted, and
// all of its outputs tempered and reduced, in one pass every 624 draws, in
// loops without branches that the compiler vectorises, so that a draw (one
// for every activation) is mostly a load.
class RandomStream
{
public:
  explicit RandomStream(uint32_t seed) { Seed(seed); }

  void Seed(uint32_t seed)
  {
    state[0] = seed;
    for (uint32_t i = 1; i < STATE_SIZE; i++) state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + i;
    // Marks the outputs as used up, so the next Draw refills from the new state instead of handing
    // out numbers left from the previous seed.
    next = STATE_SIZE;
  }

  int Draw()
  {
    if (next == STATE_SIZE) Refill();
    return static_cast<int>(outputs[next++]);
  }

private:
  static constexpr uint32_t STATE_SIZE = 624;
  static constexpr uint32_t SHIFT_SIZE = 397;

  // Joins the top bit of word to the low 31 bits of following. 0u - (y & 1u) is all ones for an
  // odd y and zero for an even one, so the constant is mixed in or left out without a branch.
  static uint32_t Twist(uint32_t word, uint32_t following, uint32_t distant)
  {
    uint32_t y = (word & 0x80000000u) | (following & 0x7fffffffu);
    return distant ^ (y >> 1) ^ ((0u - (y & 1u)) & 0x9908b0dfu);
  }

  static uint32_t Temper(uint32_t z)
  {
    z ^= z >> 11;
    z ^= (z << 7) & 0x9d2c5680u;
    z ^= (z << 15) & 0xefc60000u;
    return z ^ (z >> 18);
  }

  [[gnu::noinline]] void Refill()
  {
    // Words 0 to 226 take their distant word from 397 places ahead, which this pass has not
    // changed yet.
    for (uint32_t k = 0; k < STATE_SIZE - SHIFT_SIZE; k++)
      state[k] = Twist(state[k], state[k + 1], state[k + SHIFT_SIZE]);
    // From word 227 on, the distant word lies 227 places back and is already twisted (227 reads
    // word 0), so the loops must run in this order.
    for (uint32_t k = STATE_SIZE - SHIFT_SIZE; k < STATE_SIZE - 1; k++)
      state[k] = Twist(state[k], state[k + 1], state[k + SHIFT_SIZE - STATE_SIZE]);
    // The last word has no follower and wraps round to word 0, which already holds its new value.
    state[STATE_SIZE - 1] = Twist(state[STATE_SIZE - 1], state[0], state[SHIFT_SIZE - 1]);
    // Tempering goes into outputs and leaves state alone, as the next twist needs the raw words.
    for (uint32_t k = 0; k < STATE_SIZE; k++) outputs[k] = Temper(state[k]) % 32768u;
    next = 0;
  }

  uint32_t state[STATE_SIZE];
  uint32_t outputs[STATE_SIZE];
  uint32_t next;
};

// Seeded as a default-constructed std::mt19937 is.
RandomStream RandomGenerator(5489u);

FILE *BinaryInput = nullptr;
}  // namespace

// Seconds within a 10000-second cycle, cut to whole milliseconds: 1234567 s and 89500000 ns give
// 4567.089. The value starts again from 0 after 9999.999, so only times within one cycle can be
// subtracted.
double gentime(void)
{
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec % 10000) + static_cast<double>(now.tv_nsec / 1000000) / 1000.0;
}

void gensystem(void)
{
  int count = VerifyArgumentCount("system", AT_LEAST, 1);
  if (count == -1) return;
  std::string commandLine;
  for (int position = 1; position <= count; position++)
  {
    DATA_OBJECT value;
    RtnUnknown(position, &value);
    // A failed argument has been reported, and its leftover is no command.
    if (EvaluationErrorFlag) return;
    if (value.type != STRING && value.type != SYMBOL)
    {
      SetHaltFlag(1);
      FlagEvaluationError(1);
      ReportRestrictionTypeError("system", position);
      return;
    }
    // Arguments are joined with nothing between them, so blanks must be part of them: "ls" and "
    // -l" make "ls -l".
    commandLine += ValueToString(value.value);
  }
  // With nothing to run, the hooks are skipped as well.
  if (commandLine.empty()) return;
  if (BeforeSystemHook != nullptr) BeforeSystemHook();
  ProgramStart(commandLine.c_str());
  if (AfterSystemFlagHook != nullptr) AfterSystemFlagHook(1);
  if (AfterSystemHook != nullptr) AfterSystemHook();
}

void SetBeforeSystemHook(SYSTEM_HOOK hook)
{
  BeforeSystemHook = hook;
}

void SetAfterSystemFlagHook(SYSTEM_FLAG_HOOK hook)
{
  AfterSystemFlagHook = hook;
}

void SetAfterSystemHook(SYSTEM_HOOK hook)
{
  AfterSystemHook = hook;
}

PROGRAM_START_FUNCTION InstallProgramStart(PROGRAM_START_FUNCTION function)
{
  PROGRAM_START_FUNCTION previous = ProgramStart;
  ProgramStart = (function != nullptr) ? function : StandardProgramStart;
  return previous;
}

int SystemRandom(void)
{
  return RandomGenerator.Draw();
}

// The cast maps negative seeds onto the upper half of the unsigned range: -1 seeds with
// 4294967295.
void SystemSeedRandom(int seed)
{
  RandomGenerator.Seed(static_cast<uint32_t>(seed));
}

// Deletes a file only: the C library's remove would take away an empty
// directory too.
int SystemRemoveFile(const char *path)
{
  return unlink(path) == 0 ? 1 : 0;
}

int SystemRenameFile(const char *oldName, const char *newName)
{
  return std::rename(oldName, newName) == 0 ? 1 : 0;
}

FILE *SystemOpenFile(const char *path, const char *mode)
{
  FILE *stream = std::fopen(path, mode);
  struct stat status;
  // Asks about the open stream rather than the path, so the answer concerns the very file that was
  // opened.
  if (stream != nullptr && fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode))
  {
    std::fclose(stream);
    // Set after fclose, which may change errno itself.
    errno = EISDIR;
    return nullptr;
  }
  return stream;
}

int OpenBinaryInput(const char *functionName, const char *fileName)
{
  BinaryInput = SystemOpenFile(fileName, "rb");
  if (BinaryInput == nullptr)
  {
    ReportFileOpenFailure(functionName, fileName);
    return 0;
  }
  return 1;
}

unsigned long ReadBinaryInput(void *destination, unsigned long count)
{
  auto *bytes = static_cast<char *>(destination);
  unsigned long done = 0;
  // Reads in pieces of at most 32767 bytes: 70000 go as 32767, 32767 and 4466. A short piece does
  // not end the loop; only one that yields nothing does.
  while (count > 0 && BinaryInput != nullptr)
  {
    size_t piece = (count > 32767) ? 32767 : count;
    size_t got = std::fread(bytes, 1, piece, BinaryInput);
    if (got == 0) break;
    bytes += got;
    count -= got;
    done += got;
  }
  return done;
}

void SkipBinaryInput(unsigned long count)
{
  if (BinaryInput != nullptr) std::fseek(BinaryInput, static_cast<long>(count), SEEK_CUR);
}

void CloseBinaryInput(void)
{
  if (BinaryInput != nullptr) std::fclose(BinaryInput);
  BinaryInput = nullptr;
}

void ProcessCommandLineBatchOption(int argumentCount, char *arguments[])
{
  if (argumentCount < 3) return;
  for (int i = 1; i < argumentCount; i++)
  {
    if (std::string(arguments[i]) != "-f") continue;
    if (i + 1 >= argumentCount)
    {
      WriteErrorHeader("SYSDEP", 1, 0);
      WriteToLogicalName(LN_WERROR, "No file found for -f option\n");
      return;
    }
    // Stepping over the file name keeps a file called -f from being taken for another option.
    OpenBatchFile(arguments[++i], 1);
  }
}
