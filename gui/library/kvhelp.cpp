// The help client: native help through the window system, and the viewer
// over DDE with its start-up and the wait for it.
#include "kvhelp.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "kvapp.h"
#include "kvframe.h"
#include "kvlist.h"
#include "kvmsgbox.h"
#include "kvutils.h"

namespace {

int64_t ClockSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SleepFor(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// The viewer is tried again for this long after it was started, with a
// pause between attempts so that the wait does not spin.
constexpr int64_t kRetrySeconds = 29;
constexpr int kRetryPauseMs = 250;
constexpr int kTimeOutSeconds = 30;
constexpr int16_t kViewerServerNumber = 4000;

void Replace(char*& slot, const char* text) {
  char* copy = DuplicateString(text);
  delete[] slot;
  slot = copy;
}

}  // namespace

kvHelpWaiting kvHelpWait = {ClockSeconds, SleepFor};

kvHelpInstance::kvHelpInstance(bool nativeHelp) {
  kindId = kvKIND_HELP_INSTANCE;
  native = nativeHelp ? 1 : 0;
}

// The connections may outlive this object, or hear their conversation end
// while it goes; they must not call back. A command sent while connecting
// can leave more than one listed.
kvHelpInstance::~kvHelpInstance() {
  if (connection) connection->help = nullptr;
  for (kvNode* node = connections->Head(); node; node = node->Successor()) {
    auto* listed = dynamic_cast<kvHelpConnection*>(static_cast<kvGenericConnection*>(node->Payload()));
    if (listed && listed->help == this) listed->help = nullptr;
  }
  delete[] fileName;
  fileName = nullptr;
  delete[] hostName;
  hostName = nullptr;
}

kvGenericConnection* kvHelpInstance::OnMakeConnection() { return new kvHelpConnection(this); }

void kvHelpInstance::OnQuit() {}

int16_t kvHelpInstance::Prepare(const char* file, int16_t server) {
  if (!native) Replace(hostName, "dummy");
  Replace(fileName, file);
  if (!native) {
    serverNumber = server;
    StartDDE();
  }
  return 1;
}

int16_t kvHelpInstance::NativeHelp(UINT command, ULONG_PTR data) {
  if (!fileName) return 0;
  std::string name = fileName;
  if (name.size() < 4 || name.compare(name.size() - 4, 4, ".hlp") != 0) name += ".hlp";
  kvGenericWindow* top = kvTheApp ? kvTheApp->topFrame : nullptr;
  HWND window = top ? GetWindowHandle(top) : 0;
  if (!top) return 0;
  WinHelp(window, name.c_str(), command, data);
  return 1;
}

// The viewer's accept handler may delete this help client while it
// connects: then nothing is sent.
int16_t kvHelpInstance::ViewerCommand(const char* command) {
  kvDDEObjectWatch watch(this);
  if (!connected) Connect();
  if (!watch.Alive() || !connection) return 0;
  return connection->Execute(command, -1, kvCF_TEXT);
}

int16_t kvHelpInstance::OpenHelpFile(const char* file) {
  if (file) Replace(fileName, file);
  if (native) {
    NativeHelp(HELP_CONTENTS, 0);
    return 1;
  }
  if (!fileName) return 0;
  std::string command = std::string("f ") + fileName;
  return ViewerCommand(command.c_str());
}

int16_t kvHelpInstance::ShowContents() {
  if (native) return NativeHelp(HELP_CONTENTS, 0);
  return ViewerCommand("s -1");
}

int16_t kvHelpInstance::ShowSection(int16_t section) {
  if (native) return 0;
  char command[32];
  std::snprintf(command, sizeof command, "s %d", section);
  return ViewerCommand(command);
}

int16_t kvHelpInstance::ShowContext(int32_t context) {
  if (native) return NativeHelp(HELP_CONTEXT, static_cast<ULONG_PTR>(static_cast<uint32_t>(context)));
  char command[32];
  std::snprintf(command, sizeof command, "b %ld", static_cast<long>(context));
  return ViewerCommand(command);
}

int16_t kvHelpInstance::KeywordSearch(const char* keyword) {
  if (native) return NativeHelp(HELP_PARTIALKEY, reinterpret_cast<ULONG_PTR>(keyword ? keyword : ""));
  std::string command = std::string("k ") + (keyword ? keyword : "");
  return ViewerCommand(command.c_str());
}

// The connection leaves with the conversation.
int16_t kvHelpInstance::Quit() {
  if (!connection) return 1;
  kvHelpConnection* ending = connection;
  connection = nullptr;
  connected = 0;
  serverNumber = -1;
  int16_t result = ending->Disconnect();
  delete ending;
  return result;
}

int16_t kvHelpInstance::Connect() {
  if (!fileName || connected) return 0;
  serverNumber = kViewerServerNumber;
  char service[16];
  std::snprintf(service, sizeof service, "%d", serverNumber);
  const char* topic = "KVHELP";
  kvDDEObjectWatch watch(this);
  kvGenericConnection* made = MakeConnection(hostName, service, topic);
  if (!watch.Alive()) return 0;
  connection = dynamic_cast<kvHelpConnection*>(made);
  if (!connection) {
    char commandLine[64];
    std::snprintf(commandLine, sizeof commandLine, "kvhelp -server %d", serverNumber);
    RunProgram(commandLine);
    int64_t start = kvHelpWait.seconds();
    while (!connection && kvHelpWait.seconds() - start <= kRetrySeconds) {
      kvHelpWait.pause(kRetryPauseMs);
      made = MakeConnection(hostName, service, topic);
      if (!watch.Alive()) return 0;
      connection = dynamic_cast<kvHelpConnection*>(made);
    }
  }
  if (connection) {
    connected = 1;
    return 1;
  }
  char text[64];
  std::snprintf(text, sizeof text, "Connection to kvHelp timed out in %d seconds", kTimeOutSeconds);
  ShowMessageBox(text, "Message", 513, nullptr, -1, -1);
  return 0;
}

// OnQuit may delete the help client, whose state is then left alone, or
// call Quit, which deletes this connection. A conversation the client no
// longer uses (a command sent while it connected made another) ends without
// touching the one it uses.
int16_t kvHelpConnection::OnDisconnect() {
  kvConnectionWatch self(this);
  if (kvHelpInstance* client = help; client && client->connection == this) {
    kvDDEObjectWatch watch(client);
    client->OnQuit();
    if (!self.Alive()) return 1;
    if (watch.Alive()) {
      client->connected = 0;
      client->connection = nullptr;
      client->serverNumber = -1;
    }
  }
  delete this;
  return 1;
}
