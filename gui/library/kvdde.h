// The DDE layer: clients that connect to a service and topic and run
// execute, poke, request and advise transactions; servers that register a
// service name and accept conversations; and connections, whose virtual
// handlers receive every transaction the window system delivers for their
// conversation through the one callback KVDDECALLBACK.
//
// All connections receive data into one shared buffer of 4000 bytes, which
// always holds a terminated text: a received block is cut at 3999 bytes.
#pragma once

#include <cstdint>

#include "ddeml.h"
#include "kvroot.h"

class kvGenericConnection;
class kvGenericServer;
class kvList;

// The clipboard format of text.
constexpr uint16_t kvCF_TEXT = 1;
// The size of the shared receive buffer.
constexpr int16_t kvDDE_BUFFER_SIZE = 4000;
// Client transactions wait this long for the server.
constexpr DWORD kvDDE_TIMEOUT = 5000;

// The instance identifier of the program's DDE use; 0 until StartDDE ran.
extern DWORD kvDDEInstanceId;
// Starts DDE the first time; later calls do nothing.
void StartDDE();
// Ends DDE: frees the string handles and the instance, so that a library
// started again starts afresh. Part of the library's clean-up.
void StopDDE();
// The string handle of a text, made once and kept (a text that gets no
// handle, before DDE starts, is asked for again next time).
HSZ DDEStringHandle(const char* text);

class kvGenericIPCObject : public kvRootObject {
 public:
  kvGenericIPCObject();
  // Frees the name.
  ~kvGenericIPCObject() override;
  kvGenericIPCObject(const kvGenericIPCObject&) = delete;
  kvGenericIPCObject& operator=(const kvGenericIPCObject&) = delete;

  // A copy of the service name, or null.
  char* name = nullptr;
  // The object's connections; the list does not own them.
  kvList* connections = nullptr;
};

// A server or client, listed in the layer's object list while it lives.
class kvDDEObject : public kvGenericIPCObject {
 public:
  kvDDEObject();
  // Each connection still listed is taken out, told OnDisconnect (the
  // default deletes it) and deleted when it survived that; the object
  // leaves the object list. The conversations are not ended.
  ~kvDDEObject() override;
};

// Notes whether a server or client is deleted while code that runs its own
// handlers or its peer's (a connect, a help command) is under way; watches
// nest.
class kvDDEObjectWatch {
 public:
  explicit kvDDEObjectWatch(kvDDEObject* watched);
  ~kvDDEObjectWatch();
  kvDDEObjectWatch(const kvDDEObjectWatch&) = delete;
  kvDDEObjectWatch& operator=(const kvDDEObjectWatch&) = delete;
  bool Alive() const { return !gone_; }

 private:
  friend class kvDDEObject;
  kvDDEObject* object_;
  kvDDEObjectWatch* outer_;
  bool gone_ = false;
};

class kvGenericServer : public kvDDEObject {
 public:
  kvGenericServer();
  // Registers the service name; 1 when done.
  virtual int16_t Create(const char* service) = 0;
  // The connection for a conversation a client asks for; null refuses it.
  virtual kvGenericConnection* OnAcceptConnection(const char* topic);
};

class kvDDEServer : public kvGenericServer {
 public:
  int16_t Create(const char* service) override;
};

class kvGenericClient : public kvDDEObject {
 public:
  kvGenericClient();
  virtual int16_t ValidHost(const char* host) = 0;
  // A conversation with the service on the topic; null when none was made.
  virtual kvGenericConnection* MakeConnection(const char* host, const char* service, const char* topic) = 0;
  // The connection object for a new conversation.
  virtual kvGenericConnection* OnMakeConnection();
};

class kvDDEClient : public kvGenericClient {
 public:
  int16_t ValidHost(const char* host) override;
  // The host is not used: conversations stay on this machine. A
  // conversation whose connection object OnMakeConnection refuses is ended,
  // and so is one whose client the server's OnAcceptConnection or
  // OnMakeConnection deleted (null is returned).
  kvGenericConnection* MakeConnection(const char* host, const char* service, const char* topic) override;
};

// Sizes of -1 stand for the length of a terminated text; formats are
// clipboard formats.
class kvGenericConnection : public kvRootObject {
 public:
  kvGenericConnection();
  // Frees the topic and leaves the list of the object that holds it.
  ~kvGenericConnection() override;
  kvGenericConnection(const kvGenericConnection&) = delete;
  kvGenericConnection& operator=(const kvGenericConnection&) = delete;

  // The peer's transactions; the data lies in the shared buffer.
  virtual int16_t OnExecute(const char* topic, char* data, int32_t size, int16_t format);
  // The data to send (with its size, or -1 for a text); null sends nothing.
  virtual char* OnRequest(const char* topic, const char* item, int32_t* size, int16_t format);
  virtual int16_t OnPoke(const char* topic, const char* item, char* data, int32_t size, int16_t format);
  // Non-zero starts (or stops) the advise loop of the item.
  virtual int16_t OnStartAdvise(const char* topic, const char* item);
  virtual int16_t OnStopAdvise(const char* topic, const char* item);
  virtual int16_t OnAdvise(const char* topic, const char* item, char* data, int32_t size, int16_t format);
  // The peer ended the conversation: deletes the connection and answers 1.
  virtual int16_t OnDisconnect();
  virtual int16_t Execute(const char* data, int32_t size, int16_t format) = 0;
  // The received data in the shared buffer (valid until the next
  // transaction of any connection), or null when nothing came.
  virtual char* Request(const char* item, int32_t* size, int16_t format) = 0;
  virtual int16_t Poke(const char* item, const char* data, int32_t size, int16_t format) = 0;
  // The transaction's result flags (0x8000 when the server agreed).
  virtual int16_t StartAdvise(const char* item) = 0;
  virtual int16_t StopAdvise(const char* item) = 0;
  // Offers the data to the clients of the item's advise loop.
  virtual int16_t Advise(const char* item, const char* data, int32_t size, int16_t format) = 0;
  virtual int16_t Disconnect() = 0;

  // Keeps a copy of the data (and a terminating zero) until the window
  // system asks for it; a later call replaces it.
  void HoldAdviseData(const char* data, int32_t size, int16_t format);
  void DropAdviseData();

  char* buffer = nullptr;
  char* topic = nullptr;
  int16_t bufferSize = kvDDE_BUFFER_SIZE;
  // The server that accepted the conversation; null on the client's side.
  kvGenericServer* owner = nullptr;
  HCONV conversation = 0;
  // The server side's handle of the conversation's topic, under which its
  // advise data are offered: the topic copy may be cut short.
  HSZ topicHandle = 0;
  char* adviseData = nullptr;
  int32_t adviseSize = 0;
  int16_t adviseFormat = 0;
  // The item the advise data were offered for (0: any); a request for the
  // data of another item, which another conversation's offer can make,
  // leaves them waiting.
  HSZ adviseItem = 0;
  // The object whose connections list holds this connection, or null.
  kvDDEObject* listedIn = nullptr;
  // Set when the connection is deleted, for the code that calls its
  // handlers and must know whether it is still there.
  bool* gone = nullptr;
};

// Notes whether a connection is deleted while one of its handlers, or a
// transaction that runs the peer's, is under way; watches nest.
class kvConnectionWatch {
 public:
  explicit kvConnectionWatch(kvGenericConnection* watched);
  ~kvConnectionWatch();
  kvConnectionWatch(const kvConnectionWatch&) = delete;
  kvConnectionWatch& operator=(const kvConnectionWatch&) = delete;
  bool Alive() const { return !gone_; }

 private:
  kvGenericConnection* connection_;
  bool* saved_;
  bool gone_ = false;
};

class kvDDEConnection : public kvGenericConnection {
 public:
  int16_t Execute(const char* data, int32_t size, int16_t format) override;
  char* Request(const char* item, int32_t* size, int16_t format) override;
  int16_t Poke(const char* item, const char* data, int32_t size, int16_t format) override;
  int16_t StartAdvise(const char* item) override;
  int16_t StopAdvise(const char* item) override;
  int16_t Advise(const char* item, const char* data, int32_t size, int16_t format) override;
  // Leaves the object's connections (the connection is not deleted) and
  // ends the conversation.
  int16_t Disconnect() override;
};

// Lists and unlists a connection in an object's connections.
void ListConnection(kvDDEObject* object, kvGenericConnection* connection);
void UnlistConnection(kvGenericConnection* connection);
// The listed connection of a conversation handle, or null.
kvGenericConnection* FindConnection(HCONV conversation);

extern "C" HDDEDATA CALLBACK KVDDECALLBACK(UINT type, UINT format, HCONV conversation, HSZ first, HSZ second,
                                          HDDEDATA data, DWORD data1, DWORD data2);
