// The DDE layer: start-up and string handles, servers, clients and their
// connections, the client transactions, and the callback that hands the
// window system's transactions to the connection of each conversation.
#include "kvdde.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "kvapp.h"
#include "kvlist.h"
#include "kvutils.h"
#include "windows.h"

DWORD kvDDEInstanceId = 0;

namespace {

int16_t started = 0;
// Every living server and client, in the order of construction.
kvList* objectList = nullptr;
// Text to string handle, for the handles made once and kept.
kvList* stringHandles = nullptr;
// The connection accepted by the last connect and not yet confirmed.
kvGenericConnection* pendingConnection = nullptr;
// What every connection receives into; it always ends in a zero.
char receiveBuffer[kvDDE_BUFFER_SIZE];

kvList& Objects() {
  if (!objectList) objectList = new kvList();
  return *objectList;
}

// A handle's text, at most `limit` characters.
std::vector<char> TextOf(HSZ handle, DWORD limit) {
  std::vector<char> text(limit + 1, 0);
  DdeQueryString(kvDDEInstanceId, handle, text.data(), limit + 1, CP_WINANSI);
  return text;
}

constexpr DWORD kNameLimit = 100;
constexpr DWORD kItemLimit = 200;

// Copies the data into the shared buffer, cut so that a terminating zero
// fits; returns the count of bytes received.
int32_t Receive(HDDEDATA data) {
  DWORD count = DdeGetData(data, reinterpret_cast<LPBYTE>(receiveBuffer), kvDDE_BUFFER_SIZE - 1, 0);
  receiveBuffer[count] = 0;
  return static_cast<int32_t>(count);
}

// The bytes to send for data of a size (-1: a terminated text): the data
// with a terminating zero after them.
std::vector<BYTE> Outgoing(const char* data, int32_t size) {
  const char* bytes = data ? data : "";
  size_t length = size < 0 ? std::strlen(bytes) : static_cast<size_t>(size);
  std::vector<BYTE> out(length + 1, 0);
  std::memcpy(out.data(), bytes, length);
  return out;
}

// The watches of servers and clients, innermost first.
kvDDEObjectWatch* objectWatches = nullptr;

}  // namespace

kvDDEObjectWatch::kvDDEObjectWatch(kvDDEObject* watched) : object_(watched), outer_(objectWatches) {
  objectWatches = this;
}

kvDDEObjectWatch::~kvDDEObjectWatch() { objectWatches = outer_; }

kvConnectionWatch::kvConnectionWatch(kvGenericConnection* watched) : connection_(watched), saved_(watched->gone) {
  watched->gone = &gone_;
}

// An outer watch of the same connection hears of its deletion too.
kvConnectionWatch::~kvConnectionWatch() {
  if (!gone_) connection_->gone = saved_;
  else if (saved_) *saved_ = true;
}

void StartDDE() {
  if (started) return;
  started = 1;
  DdeInitialize(&kvDDEInstanceId,
                reinterpret_cast<PFNCALLBACK>(
                    MakeProcInstance(reinterpret_cast<FARPROC>(KVDDECALLBACK), kvInstance)),
                0, 0);
}

void StopDDE() {
  if (stringHandles) {
    for (kvNode* node = stringHandles->Head(); node; node = node->Successor())
      DdeFreeStringHandle(kvDDEInstanceId, static_cast<HSZ>(reinterpret_cast<uintptr_t>(node->Payload())));
    delete stringHandles;
    stringHandles = nullptr;
  }
  if (kvDDEInstanceId) DdeUninitialize(kvDDEInstanceId);
  kvDDEInstanceId = 0;
  started = 0;
  pendingConnection = nullptr;
  if (objectList && objectList->Number() == 0) {
    delete objectList;
    objectList = nullptr;
  }
}

HSZ DDEStringHandle(const char* text) {
  if (!text) return 0;
  if (!stringHandles) stringHandles = new kvList(kvKEY_STRING);
  if (kvNode* node = stringHandles->FindStringKey(text))
    return static_cast<HSZ>(reinterpret_cast<uintptr_t>(node->Payload()));
  // A text the window system gave no handle for (DDE not started yet) is
  // not kept, so that it gets a real handle once DDE runs.
  HSZ handle = DdeCreateStringHandle(kvDDEInstanceId, text, CP_WINANSI);
  if (handle) stringHandles->AppendWithName(text, reinterpret_cast<void*>(static_cast<uintptr_t>(handle)));
  return handle;
}

// ---- connection lists ----

void ListConnection(kvDDEObject* object, kvGenericConnection* connection) {
  if (!object || !connection) return;
  UnlistConnection(connection);
  object->connections->Append(connection);
  connection->listedIn = object;
}

void UnlistConnection(kvGenericConnection* connection) {
  if (!connection || !connection->listedIn) return;
  connection->listedIn->connections->RemoveObject(connection);
  connection->listedIn = nullptr;
}

kvGenericConnection* FindConnection(HCONV conversation) {
  if (!objectList || !conversation) return nullptr;
  for (kvNode* node = objectList->Head(); node; node = node->Successor()) {
    auto* object = static_cast<kvDDEObject*>(node->Payload());
    for (kvNode* at = object->connections->Head(); at; at = at->Successor()) {
      auto* connection = static_cast<kvGenericConnection*>(at->Payload());
      if (connection->conversation == conversation) return connection;
    }
  }
  return nullptr;
}

// ---- servers and clients ----

kvGenericIPCObject::kvGenericIPCObject() { connections = new kvList(); }

kvGenericIPCObject::~kvGenericIPCObject() {
  delete[] name;
  name = nullptr;
  delete connections;
  connections = nullptr;
}

kvDDEObject::kvDDEObject() {
  name = nullptr;
  Objects().Append(this);
}

// A connection is taken out of the list before its handler runs, so one
// that the handler deletes is never deleted again here.
kvDDEObject::~kvDDEObject() {
  for (kvDDEObjectWatch* watch = objectWatches; watch; watch = watch->outer_)
    if (watch->object_ == this) watch->gone_ = true;
  while (kvNode* node = connections->Head()) {
    auto* connection = static_cast<kvGenericConnection*>(node->Payload());
    UnlistConnection(connection);
    kvConnectionWatch watch(connection);
    connection->OnDisconnect();
    if (watch.Alive()) delete connection;
  }
  if (objectList) objectList->RemoveObject(this);
}

kvGenericServer::kvGenericServer() { kindId = kvKIND_DDE_SERVER; }

kvGenericConnection* kvGenericServer::OnAcceptConnection(const char*) { return new kvDDEConnection(); }

int16_t kvDDEServer::Create(const char* service) {
  delete[] name;
  name = DuplicateString(service);
  DdeNameService(kvDDEInstanceId, DDEStringHandle(service), 0, DNS_REGISTER);
  return 1;
}

kvGenericClient::kvGenericClient() { kindId = kvKIND_DDE_CLIENT; }

kvGenericConnection* kvGenericClient::OnMakeConnection() { return new kvDDEConnection(); }

int16_t kvDDEClient::ValidHost(const char*) { return 1; }

kvGenericConnection* kvDDEClient::MakeConnection(const char*, const char* service, const char* topic) {
  HSZ serviceHandle = DdeCreateStringHandle(kvDDEInstanceId, service, CP_WINANSI);
  HSZ topicHandle = DdeCreateStringHandle(kvDDEInstanceId, topic, CP_WINANSI);
  kvDDEObjectWatch watch(this);
  HCONV conversation = DdeConnect(kvDDEInstanceId, serviceHandle, topicHandle, nullptr);
  if (!conversation) return nullptr;
  kvGenericConnection* connection = watch.Alive() ? OnMakeConnection() : nullptr;
  if (!connection || !watch.Alive()) {
    delete connection;
    DdeDisconnect(conversation);
    return nullptr;
  }
  connection->conversation = conversation;
  delete[] connection->topic;
  connection->topic = DuplicateString(topic);
  ListConnection(this, connection);
  return connection;
}

// ---- connections ----

kvGenericConnection::kvGenericConnection() {
  kindId = kvKIND_DDE_CONNECTION;
  buffer = receiveBuffer;
}

kvGenericConnection::~kvGenericConnection() {
  if (gone) *gone = true;
  if (pendingConnection == this) pendingConnection = nullptr;
  UnlistConnection(this);
  DropAdviseData();
  delete[] topic;
  topic = nullptr;
}

int16_t kvGenericConnection::OnExecute(const char*, char*, int32_t, int16_t) { return 0; }
char* kvGenericConnection::OnRequest(const char*, const char*, int32_t*, int16_t) { return nullptr; }
int16_t kvGenericConnection::OnPoke(const char*, const char*, char*, int32_t, int16_t) { return 0; }
int16_t kvGenericConnection::OnStartAdvise(const char*, const char*) { return 1; }
int16_t kvGenericConnection::OnStopAdvise(const char*, const char*) { return 1; }
int16_t kvGenericConnection::OnAdvise(const char*, const char*, char*, int32_t, int16_t) { return 0; }

int16_t kvGenericConnection::OnDisconnect() {
  delete this;
  return 1;
}

void kvGenericConnection::HoldAdviseData(const char* data, int32_t size, int16_t format) {
  std::vector<BYTE> bytes = Outgoing(data, size);
  DropAdviseData();
  adviseData = new char[bytes.size()];
  std::memcpy(adviseData, bytes.data(), bytes.size());
  adviseSize = static_cast<int32_t>(bytes.size());
  adviseFormat = format;
}

void kvGenericConnection::DropAdviseData() {
  delete[] adviseData;
  adviseData = nullptr;
  adviseSize = 0;
  adviseItem = 0;
}

namespace {

HDDEDATA Transact(HCONV conversation, std::vector<BYTE>* data, HSZ item, int16_t format, UINT type,
                  DWORD* result) {
  return DdeClientTransaction(data ? data->data() : nullptr, data ? static_cast<DWORD>(data->size()) : 0,
                              conversation, item, static_cast<UINT>(format), type, kvDDE_TIMEOUT, result);
}

}  // namespace

// Refused and unanswered commands are reported as done, as the callers
// expect.
int16_t kvDDEConnection::Execute(const char* data, int32_t size, int16_t format) {
  std::vector<BYTE> bytes = Outgoing(data, size);
  DWORD result = 0;
  Transact(conversation, &bytes, 0, format, XTYP_EXECUTE, &result);
  return 1;
}

int16_t kvDDEConnection::Poke(const char* item, const char* data, int32_t size, int16_t format) {
  std::vector<BYTE> bytes = Outgoing(data, size);
  DWORD result = 0;
  Transact(conversation, &bytes, DDEStringHandle(item), format, XTYP_POKE, &result);
  return 1;
}

// The server's handler may end the conversation, and this connection's
// OnDisconnect delete it: then nothing is received.
char* kvDDEConnection::Request(const char* item, int32_t* size, int16_t format) {
  DWORD result = 0;
  kvConnectionWatch watch(this);
  HDDEDATA data = Transact(conversation, nullptr, DDEStringHandle(item), format, XTYP_REQUEST, &result);
  int32_t count = 0;
  if (data) {
    if (watch.Alive()) count = Receive(data);
    DdeFreeDataHandle(data);
  }
  if (size) *size = count;
  return count ? buffer : nullptr;
}

int16_t kvDDEConnection::StartAdvise(const char* item) {
  DWORD result = 0;
  Transact(conversation, nullptr, DDEStringHandle(item), kvCF_TEXT, XTYP_ADVSTART, &result);
  return static_cast<int16_t>(LOWORD(result));
}

int16_t kvDDEConnection::StopAdvise(const char* item) {
  DWORD result = 0;
  Transact(conversation, nullptr, DDEStringHandle(item), kvCF_TEXT, XTYP_ADVSTOP, &result);
  return static_cast<int16_t>(LOWORD(result));
}

int16_t kvDDEConnection::Advise(const char* item, const char* data, int32_t size, int16_t format) {
  HoldAdviseData(data, size, format);
  HSZ topicOfConversation = topicHandle ? topicHandle : DDEStringHandle(topic);
  adviseItem = DDEStringHandle(item);
  return static_cast<int16_t>(DdePostAdvise(kvDDEInstanceId, topicOfConversation, adviseItem));
}

int16_t kvDDEConnection::Disconnect() {
  UnlistConnection(this);
  return static_cast<int16_t>(DdeDisconnect(conversation));
}

// ---- the callback ----

namespace {

// The first server of the object list with a name that matches.
template <typename Matches>
kvGenericServer* FindServer(Matches matches) {
  for (kvNode* node = objectList ? objectList->Head() : nullptr; node; node = node->Successor()) {
    auto* object = static_cast<kvDDEObject*>(node->Payload());
    if (object->name && matches(object)) return dynamic_cast<kvGenericServer*>(object);
  }
  return nullptr;
}

HDDEDATA Connect(HSZ topicHandle, HSZ serviceHandle) {
  std::vector<char> topic = TextOf(topicHandle, kNameLimit);
  std::vector<char> service = TextOf(serviceHandle, kNameLimit);
  kvGenericServer* server = FindServer([&](kvDDEObject* object) { return std::strcmp(object->name, service.data()) == 0; });
  // The handle's text is the spelling its text was first given in, which
  // may be a client's that asked before the server named the service: a
  // server whose name is another spelling of it is found by its handle.
  if (!server)
    server = FindServer([&](kvDDEObject* object) { return DDEStringHandle(object->name) == serviceHandle; });
  if (!server) return 0;
  // A server that its own handler deleted takes no conversation.
  kvDDEObjectWatch watch(server);
  kvGenericConnection* connection = server->OnAcceptConnection(topic.data());
  if (!watch.Alive()) {
    delete connection;
    return 0;
  }
  if (!connection) return 0;
  connection->owner = server;
  ListConnection(server, connection);
  connection->conversation = 0;
  delete[] connection->topic;
  connection->topic = DuplicateString(topic.data());
  connection->topicHandle = topicHandle;
  pendingConnection = connection;
  return 1;
}

HDDEDATA Flags(int16_t answer) { return answer ? DDE_FACK : 0; }

// The peer ended the conversation. The connection is out of its list while
// its handler runs, so a handler that deletes the owner does not delete it
// twice; one that the handler keeps (answer 0) goes back to its place, and
// its owner ends and deletes it when it goes.
HDDEDATA Disconnected(kvGenericConnection* connection) {
  kvDDEObject* owner = connection->listedIn;
  int32_t place = 0;
  for (kvNode* node = owner ? owner->connections->Head() : nullptr; node && node->Payload() != connection;
       node = node->Successor())
    place++;
  UnlistConnection(connection);
  kvConnectionWatch self(connection);
  kvDDEObjectWatch ownerWatch(owner);
  if (connection->OnDisconnect()) return 1;
  if (self.Alive() && owner && ownerWatch.Alive() && !connection->listedIn) {
    owner->connections->InsertBefore(connection, owner->connections->NodeAt(place));
    connection->listedIn = owner;
  }
  return 0;
}

}  // namespace

extern "C" HDDEDATA CALLBACK KVDDECALLBACK(UINT type, UINT format, HCONV conversation, HSZ first, HSZ second,
                                          HDDEDATA data, DWORD, DWORD) {
  if (type == XTYP_CONNECT) return Connect(first, second);
  if (type == XTYP_CONNECT_CONFIRM) {
    if (!pendingConnection) return 0;
    pendingConnection->conversation = conversation;
    pendingConnection = nullptr;
    return 1;
  }
  kvGenericConnection* connection = FindConnection(conversation);
  if (!connection) return 0;
  const char* topic = connection->topic;
  auto form = static_cast<int16_t>(format);
  switch (type) {
    case XTYP_DISCONNECT: return Disconnected(connection);
    case XTYP_EXECUTE: {
      int32_t size = Receive(data);
      return Flags(connection->OnExecute(topic, connection->buffer, size, form));
    }
    case XTYP_POKE: {
      std::vector<char> item = TextOf(second, kItemLimit);
      int32_t size = Receive(data);
      connection->OnPoke(topic, item.data(), connection->buffer, size, form);
      return DDE_FACK;
    }
    case XTYP_REQUEST: {
      std::vector<char> item = TextOf(second, kItemLimit);
      int32_t size = -1;
      char* answer = connection->OnRequest(topic, item.data(), &size, form);
      if (!answer) return 0;
      std::vector<BYTE> bytes = Outgoing(answer, size);
      return DdeCreateDataHandle(kvDDEInstanceId, bytes.data(), static_cast<DWORD>(bytes.size()), 0, second, format,
                                 0);
    }
    case XTYP_ADVSTART: {
      std::vector<char> item = TextOf(second, kItemLimit);
      return connection->OnStartAdvise(topic, item.data());
    }
    case XTYP_ADVSTOP: {
      std::vector<char> item = TextOf(second, kItemLimit);
      return connection->OnStopAdvise(topic, item.data());
    }
    case XTYP_ADVREQ: {
      if (!connection->adviseData || (connection->adviseItem && connection->adviseItem != second)) return 0;
      HDDEDATA handle =
          DdeCreateDataHandle(kvDDEInstanceId, reinterpret_cast<LPBYTE>(connection->adviseData),
                              static_cast<DWORD>(connection->adviseSize), 0, second,
                              static_cast<UINT>(connection->adviseFormat), 0);
      connection->DropAdviseData();
      return handle;
    }
    case XTYP_ADVDATA: {
      std::vector<char> item = TextOf(second, kItemLimit);
      int32_t size = Receive(data);
      return Flags(connection->OnAdvise(topic, item.data(), connection->buffer, size, form));
    }
    default: return 0;
  }
}
