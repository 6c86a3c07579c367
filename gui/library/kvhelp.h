// The help client: opens a program's help file, either in the window
// system's help (native mode, a ".hlp" file) or in the separate viewer
// "kvhelp", driven over DDE and started when it is not running.
#pragma once

#include <cstdint>

#include "kvdde.h"

class kvHelpConnection;

class kvHelpInstance : public kvDDEClient {
 public:
  // Native: the window system's help; otherwise the viewer.
  explicit kvHelpInstance(bool native);
  // Frees the file and host names.
  ~kvHelpInstance() override;

  // A connection that tells this help client when the viewer goes.
  kvGenericConnection* OnMakeConnection() override;
  // The viewer ended the conversation.
  virtual void OnQuit();

  // Keeps the file name (and for the viewer the server number); 1.
  int16_t Prepare(const char* fileName, int16_t serverNumber);
  // Shows the contents of the file (a given name replaces the kept one).
  int16_t OpenHelpFile(const char* fileName);
  int16_t ShowContents();
  // Sections are known only to the viewer; native mode answers 0.
  int16_t ShowSection(int16_t section);
  int16_t ShowContext(int32_t context);
  int16_t KeywordSearch(const char* keyword);
  // Ends the conversation with the viewer when there is one.
  int16_t Quit();
  // Reaches the viewer, starting it when it does not answer; 0 after the
  // time-out message, and 0 when the viewer deleted this help client.
  int16_t Connect();

  char* fileName = nullptr;
  int16_t serverNumber = -1;
  char* hostName = nullptr;
  int16_t connected = 0;
  int16_t native = 1;
  kvHelpConnection* connection = nullptr;

 private:
  // The window system's help on the kept file, with ".hlp" added when the
  // name does not end in exactly that.
  int16_t NativeHelp(UINT command, ULONG_PTR data);
  // A command to the viewer, connecting first when needed.
  int16_t ViewerCommand(const char* command);
};

class kvHelpConnection : public kvDDEConnection {
 public:
  explicit kvHelpConnection(kvHelpInstance* help) : help(help) {}
  // Tells the help client, which is no longer connected, and deletes this
  // connection.
  int16_t OnDisconnect() override;

  kvHelpInstance* help;
};

// How the help client waits for its viewer: the time in whole seconds and a
// pause between attempts (the defaults are the clock and sleeping).
struct kvHelpWaiting {
  int64_t (*seconds)();
  void (*pause)(int milliseconds);
};
extern kvHelpWaiting kvHelpWait;
