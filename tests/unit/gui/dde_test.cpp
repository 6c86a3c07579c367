// The DDE layer with a server and a client in this process: connecting,
// execute, poke (always acknowledged), request through the shared buffer,
// advise loops that deliver only the last data, disconnecting from either
// side, destroying servers and clients with live conversations, and the
// callback's answers for conversations it does not know.
#include <cstring>
#include <string>
#include <vector>

#include "kvdde.h"
#include "kvlist.h"
#include "kvtest.h"

namespace {

using Strings = std::vector<std::string>;

// A connection that notes every handler called on it in a shared log.
class NotingConnection : public kvDDEConnection {
 public:
  NotingConnection(std::string side, Strings* log) : side(std::move(side)), log(log) {}
  ~NotingConnection() override { log->push_back(side + " deleted"); }

  int16_t OnExecute(const char* t, char* data, int32_t size, int16_t format) override {
    Note("execute " + std::string(t) + " [" + data + "] " + std::to_string(size) + " " + std::to_string(format));
    return answer;
  }
  char* OnRequest(const char* t, const char* item, int32_t* size, int16_t) override {
    Note("request " + std::string(t) + " " + item + " " + std::to_string(*size));
    if (disconnectOnRequest) Disconnect();
    if (reply.empty()) return nullptr;
    if (replySize >= 0) *size = replySize;
    return reply.data();
  }
  int16_t OnPoke(const char* t, const char* item, char* data, int32_t size, int16_t format) override {
    Note("poke " + std::string(t) + " " + item + " [" + data + "] " + std::to_string(size) + " " +
         std::to_string(format));
    return 0;
  }
  int16_t OnStartAdvise(const char* t, const char* item) override {
    Note("start advise " + std::string(t) + " " + item);
    return answer;
  }
  int16_t OnStopAdvise(const char* t, const char* item) override {
    Note("stop advise " + std::string(t) + " " + item);
    return 1;
  }
  int16_t OnAdvise(const char* t, const char* item, char* data, int32_t size, int16_t) override {
    Note("advise " + std::string(t) + " " + item + " [" + data + "] " + std::to_string(size));
    return 1;
  }
  int16_t OnDisconnect() override {
    Note(std::string("disconnect, listed ") + (listedIn ? "yes" : "no"));
    delete doomedOnDisconnect;
    doomedOnDisconnect = nullptr;
    if (keepOnDisconnect) return 0;
    return kvDDEConnection::OnDisconnect();
  }
  void Note(const std::string& what) { log->push_back(side + " " + what); }

  std::string side;
  Strings* log;
  int16_t answer = 1;
  std::string reply;
  int32_t replySize = -1;
  bool keepOnDisconnect = false;
  bool disconnectOnRequest = false;
  // A server or client that the handler of a disconnect deletes.
  kvDDEObject* doomedOnDisconnect = nullptr;
};

class NotingServer : public kvDDEServer {
 public:
  explicit NotingServer(Strings* log) : log(log) {}
  kvGenericConnection* OnAcceptConnection(const char* topic) override {
    log->push_back(std::string("accept ") + topic);
    if (std::strcmp(topic, "refused") == 0) return nullptr;
    if (std::strcmp(topic, "leave") == 0) {
      Strings* notes = log;
      delete this;
      return new NotingConnection("server", notes);
    }
    if (std::strcmp(topic, "client leaves") == 0) delete doomed;
    last = new NotingConnection("server", log);
    last->keepOnDisconnect = keepConnections;
    return last;
  }
  Strings* log;
  NotingConnection* last = nullptr;
  bool keepConnections = false;
  // The client that the topic "client leaves" deletes.
  kvDDEClient* doomed = nullptr;
};

class NotingClient : public kvDDEClient {
 public:
  explicit NotingClient(Strings* log) : log(log) {}
  kvGenericConnection* OnMakeConnection() override { return new NotingConnection("client", log); }
  Strings* log;
};

class Dde : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    StartDDE();
    server = new NotingServer(&log);
    client = new NotingClient(&log);
    EXPECT_EQ(server->Create("Quorvel"), 1);
  }
  void TearDown() override {
    delete client;
    delete server;
    LibraryTest::TearDown();
  }
  // A conversation on the topic: the client's and the server's connection.
  void Connect(const char* topic = "rules") {
    clientSide = static_cast<NotingConnection*>(client->MakeConnection("anyhost", "Quorvel", topic));
    ASSERT_NE(clientSide, nullptr);
    serverSide = server->last;
    ASSERT_NE(serverSide, nullptr);
    log.clear();
  }
  Strings Take() {
    Strings out;
    out.swap(log);
    return out;
  }

  Strings log;
  NotingServer* server = nullptr;
  NotingClient* client = nullptr;
  NotingConnection* clientSide = nullptr;
  NotingConnection* serverSide = nullptr;
};

TEST_F(Dde, AClientConnectsToAServiceAndTopic) {
  EXPECT_EQ(client->ValidHost("elsewhere"), 1);
  Connect();
  EXPECT_STREQ(clientSide->topic, "rules");
  EXPECT_STREQ(serverSide->topic, "rules");
  EXPECT_EQ(serverSide->owner, server);
  EXPECT_EQ(clientSide->owner, nullptr);
  EXPECT_NE(clientSide->conversation, 0u);
  EXPECT_NE(serverSide->conversation, 0u);
  EXPECT_NE(clientSide->conversation, serverSide->conversation);
  EXPECT_EQ(server->connections->Number(), 1);
  EXPECT_EQ(client->connections->Number(), 1);
  EXPECT_EQ(FindConnection(clientSide->conversation), clientSide);
  EXPECT_EQ(FindConnection(serverSide->conversation), serverSide);
  EXPECT_EQ(clientSide->kindId, kvKIND_DDE_CONNECTION);
  EXPECT_EQ(server->kindId, kvKIND_DDE_SERVER);
  EXPECT_EQ(client->kindId, kvKIND_DDE_CLIENT);

  // Service names match the first spelling registered.
  EXPECT_NE(client->MakeConnection("", "QUORVEL", "facts"), nullptr);
  EXPECT_EQ(Take(), Strings({"accept facts"}));
  EXPECT_EQ(client->MakeConnection("", "Nobody", "facts"), nullptr);
  EXPECT_EQ(client->MakeConnection("", "Quorvel", "refused"), nullptr);
  EXPECT_EQ(Take(), Strings({"accept refused"}));
  EXPECT_EQ(client->connections->Number(), 2);
}

// A client that asked for a service before any server named it gave the
// service's handle its spelling; a server that names it in another one is
// still found.
TEST_F(Dde, AServiceIsFoundWhicheverSpellingAClientAskedForFirst) {
  EXPECT_EQ(client->MakeConnection("", "LATE", "rules"), nullptr);
  NotingServer late(&log);
  EXPECT_EQ(late.Create("Late"), 1);
  EXPECT_NE(client->MakeConnection("", "Late", "rules"), nullptr);
  EXPECT_NE(client->MakeConnection("", "late", "rules"), nullptr);
  EXPECT_EQ(Take(), Strings({"accept rules", "accept rules"}));
  EXPECT_EQ(late.connections->Number(), 2);
  EXPECT_EQ(server->connections->Number(), 0);
}

TEST_F(Dde, ExecuteSendsTheTextWithItsZeroAndIsReportedDoneEvenWhenRefused) {
  Connect();
  serverSide->answer = 0;
  EXPECT_EQ(clientSide->Execute("(run)", -1, kvCF_TEXT), 1);
  EXPECT_EQ(clientSide->Execute("(reset) and more", 7, kvCF_TEXT), 1);
  EXPECT_EQ(Take(), Strings({"server execute rules [(run)] 6 0", "server execute rules [(reset)] 8 0"}));
  // The callback's answer follows the handler's.
  DWORD result = 1;
  BYTE bytes[] = "x";
  DdeClientTransaction(bytes, 2, clientSide->conversation, 0, 0, XTYP_EXECUTE, 1000, &result);
  EXPECT_EQ(result, 0u);
  serverSide->answer = 1;
  DdeClientTransaction(bytes, 2, clientSide->conversation, 0, 0, XTYP_EXECUTE, 1000, &result);
  EXPECT_EQ(result, DWORD{DDE_FACK});
}

TEST_F(Dde, APokeIsAlwaysAcknowledged) {
  Connect();
  EXPECT_EQ(clientSide->Poke("temperature", "high", -1, kvCF_TEXT), 1);
  EXPECT_EQ(Take(), Strings({"server poke rules temperature [high] 5 1"}));
  DWORD result = 0;
  BYTE bytes[] = "low";
  DdeClientTransaction(bytes, 4, clientSide->conversation, DDEStringHandle("temperature"), kvCF_TEXT, XTYP_POKE,
                       1000, &result);
  EXPECT_EQ(result, DWORD{DDE_FACK});  // although the handler answered 0
}

TEST_F(Dde, RequestsShareOneBufferThatAlwaysEndsInAZero) {
  Connect();
  NotingConnection* first = clientSide;
  NotingConnection* firstServer = serverSide;
  Connect("facts");
  firstServer->reply = "42 facts";
  serverSide->reply = "7 rules";
  int32_t size = -1;
  char* one = first->Request("count", &size, kvCF_TEXT);
  ASSERT_NE(one, nullptr);
  EXPECT_STREQ(one, "42 facts");
  EXPECT_EQ(size, 9);
  char* two = clientSide->Request("count", nullptr, kvCF_TEXT);
  EXPECT_EQ(two, one);  // the same buffer: the second text replaced the first
  EXPECT_STREQ(one, "7 rules");
  EXPECT_EQ(Take(), Strings({"server request rules count -1", "server request facts count -1"}));

  serverSide->reply = std::string(5000, 'x');
  char* cut = clientSide->Request("long", &size, kvCF_TEXT);
  EXPECT_EQ(size, kvDDE_BUFFER_SIZE - 1);
  EXPECT_EQ(std::strlen(cut), static_cast<size_t>(kvDDE_BUFFER_SIZE - 1));

  serverSide->reply = "abcdef";
  serverSide->replySize = 3;  // a size of its own: three bytes and a zero
  EXPECT_STREQ(clientSide->Request("part", &size, kvCF_TEXT), "abc");
  EXPECT_EQ(size, 4);

  serverSide->reply.clear();
  EXPECT_EQ(clientSide->Request("nothing", &size, kvCF_TEXT), nullptr);
  EXPECT_EQ(size, 0);

  // A peer's block without a zero of its own is cut so that one fits.
  std::vector<BYTE> block(kvDDE_BUFFER_SIZE, 'y');
  DWORD result = 0;
  DdeClientTransaction(block.data(), static_cast<DWORD>(block.size()), clientSide->conversation, 0, 0, XTYP_EXECUTE,
                       1000, &result);
  Strings executed = Take();
  ASSERT_EQ(executed.size(), 4u);
  EXPECT_EQ(executed.back(), "server execute facts [" + std::string(3999, 'y') + "] 3999 0");
}

TEST_F(Dde, AnAdviseLoopDeliversOnlyTheLastDataOffered) {
  Connect();
  // Offered twice before any client asks: the second replaces the first.
  serverSide->Advise("fact", "first", -1, kvCF_TEXT);
  serverSide->Advise("fact", "second", -1, kvCF_TEXT);
  EXPECT_EQ(static_cast<uint16_t>(clientSide->StartAdvise("fact")), DDE_FACK);
  EXPECT_EQ(Take(), Strings({"server start advise rules fact"}));
  HSZ topic = DDEStringHandle("rules"), item = DDEStringHandle("fact");
  EXPECT_TRUE(DdePostAdvise(kvDDEInstanceId, topic, item));
  EXPECT_EQ(Take(), Strings({"client advise rules fact [second] 7"}));
  // Taken: a further request for it answers nothing.
  EXPECT_EQ(KVDDECALLBACK(XTYP_ADVREQ, kvCF_TEXT, serverSide->conversation, topic, item, 0, 0, 0), 0u);
  DdePostAdvise(kvDDEInstanceId, topic, item);
  EXPECT_TRUE(Take().empty());

  EXPECT_EQ(serverSide->Advise("fact", "third", -1, kvCF_TEXT), 1);
  EXPECT_EQ(Take(), Strings({"client advise rules fact [third] 6"}));
  EXPECT_EQ(static_cast<uint16_t>(clientSide->StopAdvise("fact")), DDE_FACK);
  serverSide->Advise("fact", "fourth", -1, kvCF_TEXT);
  EXPECT_EQ(Take(), Strings({"server stop advise rules fact"}));

  serverSide->answer = 0;  // the server refuses the loop
  EXPECT_EQ(clientSide->StartAdvise("other"), 0);
}

// Data offered for one item wait for a request of that item: a request for
// another item of the same conversation, made when another conversation on
// the topic offers data, takes none of them.
TEST_F(Dde, AdviseDataWaitForTheirOwnItem) {
  Connect();
  NotingConnection* firstClient = clientSide;
  NotingConnection* firstServer = serverSide;
  Connect();
  EXPECT_EQ(static_cast<uint16_t>(firstClient->StartAdvise("pressure")), DDE_FACK);
  EXPECT_EQ(static_cast<uint16_t>(clientSide->StartAdvise("pressure")), DDE_FACK);
  Take();
  EXPECT_EQ(serverSide->Advise("temperature", "hot", -1, kvCF_TEXT), 1);  // no loop on it yet
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(firstServer->Advise("pressure", "1 bar", -1, kvCF_TEXT), 1);
  EXPECT_EQ(Take(), Strings({"client advise rules pressure [1 bar] 6"}));
  EXPECT_EQ(static_cast<uint16_t>(clientSide->StartAdvise("temperature")), DDE_FACK);
  Take();
  EXPECT_TRUE(DdePostAdvise(kvDDEInstanceId, DDEStringHandle("rules"), DDEStringHandle("temperature")));
  EXPECT_EQ(Take(), Strings({"client advise rules temperature [hot] 4"}));
}

// The server sees a long topic cut to its first 100 characters, yet its
// advise data go to the conversation on the whole topic only, not to one on
// the cut topic.
TEST_F(Dde, AdviseDataOfALongTopicReachItsOwnConversation) {
  std::string cut(100, 't');
  std::string whole = cut + std::string(50, 'u');
  Connect(cut.c_str());
  NotingConnection* cutClient = clientSide;
  NotingConnection* cutServer = serverSide;
  Connect(whole.c_str());
  EXPECT_EQ(std::string(serverSide->topic), cut);
  EXPECT_EQ(std::string(clientSide->topic), whole);
  for (NotingConnection* c : {clientSide, cutClient})
    EXPECT_EQ(static_cast<uint16_t>(c->StartAdvise("fact")), DDE_FACK);
  Take();
  EXPECT_EQ(serverSide->Advise("fact", "long", -1, kvCF_TEXT), 1);
  EXPECT_EQ(Take(), Strings({"client advise " + whole + " fact [long] 5"}));
  EXPECT_EQ(cutServer->Advise("fact", "short", -1, kvCF_TEXT), 1);
  EXPECT_EQ(Take(), Strings({"client advise " + cut + " fact [short] 6"}));
}

TEST_F(Dde, TheClientEndsTheConversation) {
  Connect();
  EXPECT_EQ(clientSide->Disconnect(), 1);
  EXPECT_EQ(Take(), Strings({"server disconnect, listed no", "server deleted"}));
  EXPECT_EQ(server->connections->Number(), 0);
  EXPECT_EQ(client->connections->Number(), 0);  // taken out, not deleted
  // Later transactions answer as after a time-out.
  EXPECT_EQ(clientSide->Execute("(run)", -1, kvCF_TEXT), 1);
  EXPECT_EQ(clientSide->Poke("a", "b", -1, kvCF_TEXT), 1);
  EXPECT_EQ(clientSide->Request("a", nullptr, kvCF_TEXT), nullptr);
  EXPECT_EQ(clientSide->StartAdvise("a"), 0);
  EXPECT_EQ(clientSide->Disconnect(), 0);
  EXPECT_TRUE(Take().empty());
  delete clientSide;
}

// A connection whose handler keeps it when the peer ends the conversation
// stays with its server, which ends and deletes it when it goes.
TEST_F(Dde, AConnectionKeptByItsHandlerStaysWithItsServer) {
  server->keepConnections = true;
  Connect();
  NotingConnection* firstClient = clientSide;
  NotingConnection* kept = serverSide;
  Connect("facts");
  EXPECT_EQ(firstClient->Disconnect(), 1);
  EXPECT_EQ(Take(), Strings({"server disconnect, listed no"}));
  EXPECT_EQ(server->connections->Number(), 2);
  EXPECT_EQ(server->connections->Head()->Payload(), kept);  // back in its place
  delete firstClient;
  delete server;
  server = nullptr;
  EXPECT_EQ(Take(), Strings({"client deleted", "server disconnect, listed no", "server deleted",
                             "server disconnect, listed no", "server deleted"}));
}

TEST_F(Dde, AConnectionKeptByAHandlerThatDeletedItsServerStaysAlone) {
  server->keepConnections = true;
  Connect();
  serverSide->doomedOnDisconnect = server;
  server = nullptr;
  EXPECT_EQ(clientSide->Disconnect(), 1);
  EXPECT_EQ(Take(), Strings({"server disconnect, listed no"}));
  EXPECT_EQ(serverSide->listedIn, nullptr);
  delete serverSide;
  delete clientSide;
}

TEST_F(Dde, TheServerEndsTheConversation) {
  Connect();
  EXPECT_EQ(serverSide->Disconnect(), 1);
  EXPECT_EQ(Take(), Strings({"client disconnect, listed no", "client deleted"}));
  EXPECT_EQ(client->connections->Number(), 0);
  delete serverSide;
  EXPECT_EQ(Take(), Strings({"server deleted"}));
}

// Each connection hears OnDisconnect once and is deleted once, whether its
// handler deletes it or keeps it.
TEST_F(Dde, DestroyingAServerOrClientEndsEachConnectionOnce) {
  Connect();
  server->keepConnections = true;
  Connect("facts");
  delete server;
  server = nullptr;
  EXPECT_EQ(Take(), Strings({"server disconnect, listed no", "server deleted", "server disconnect, listed no",
                             "server deleted"}));
  // The conversations were not ended; the client's transactions find no
  // connection on the other side.
  EXPECT_EQ(clientSide->Request("x", nullptr, kvCF_TEXT), nullptr);
  EXPECT_EQ(clientSide->Execute("x", -1, kvCF_TEXT), 1);
  EXPECT_TRUE(Take().empty());
  delete client;
  client = nullptr;
  EXPECT_EQ(Take(), Strings({"client disconnect, listed no", "client deleted", "client disconnect, listed no",
                             "client deleted"}));
}

// A handler may end the conversation or delete its server; the
// transaction under way then uses neither.
TEST_F(Dde, ARequestWhoseServerEndsTheConversationReceivesNothing) {
  Connect();
  serverSide->reply = "answer";
  serverSide->disconnectOnRequest = true;
  int32_t size = 99;
  EXPECT_EQ(clientSide->Request("x", &size, kvCF_TEXT), nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(Take(), Strings({"server request rules x -1", "client disconnect, listed no", "client deleted"}));
  delete serverSide;
}

TEST_F(Dde, AServerDeletedByItsOwnAcceptHandlerTakesNoConversation) {
  EXPECT_EQ(client->MakeConnection("anyhost", "Quorvel", "leave"), nullptr);
  server = nullptr;
  EXPECT_EQ(Take(), Strings({"accept leave", "server deleted"}));
  EXPECT_EQ(client->connections->Number(), 0);
}

TEST_F(Dde, AClientDeletedByTheServersAcceptHandlerGetsNoConversation) {
  server->doomed = client;
  EXPECT_EQ(client->MakeConnection("anyhost", "Quorvel", "client leaves"), nullptr);
  client = nullptr;
  // The server's side of the conversation hears it end.
  EXPECT_EQ(Take(), Strings({"accept client leaves", "server disconnect, listed no", "server deleted"}));
  EXPECT_EQ(server->connections->Number(), 0);
}

TEST_F(Dde, TheCallbackAnswersNothingForConversationsItDoesNotKnow) {
  HSZ topic = DDEStringHandle("rules"), item = DDEStringHandle("x");
  for (UINT type : std::vector<UINT>{XTYP_DISCONNECT, XTYP_EXECUTE, XTYP_POKE, XTYP_REQUEST, XTYP_ADVSTART,
                                     XTYP_ADVSTOP, XTYP_ADVREQ, XTYP_ADVDATA, XTYP_CONNECT_CONFIRM, XTYP_ERROR})
    EXPECT_EQ(KVDDECALLBACK(type, kvCF_TEXT, 0x7777, topic, item, 0, 0, 0), 0u) << type;
  EXPECT_EQ(KVDDECALLBACK(XTYP_CONNECT, 0, 0, topic, DDEStringHandle("Nobody"), 0, 0, 0), 0u);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(DDEStringHandle("rules"), topic);  // made once
  EXPECT_EQ(DDEStringHandle(nullptr), 0u);
}

TEST_F(Dde, StartingTwiceKeepsTheFirstInstance) {
  DWORD first = kvDDEInstanceId;
  EXPECT_NE(first, 0u);
  StartDDE();
  EXPECT_EQ(kvDDEInstanceId, first);
}

// Before DDE starts there are no string handles; a service named then is
// registered when it is named again after the start.
class DdeStart : public LibraryTest {};

TEST_F(DdeStart, AServiceNamedBeforeTheStartIsRegisteredWhenNamedAgain) {
  Strings log;
  NotingServer server(&log);
  NotingClient client(&log);
  EXPECT_EQ(server.Create("Early"), 1);
  EXPECT_EQ(DDEStringHandle("Early"), 0u);
  StartDDE();
  EXPECT_EQ(client.MakeConnection("", "Early", "rules"), nullptr);  // not registered yet
  EXPECT_EQ(server.Create("Early"), 1);
  EXPECT_NE(DDEStringHandle("Early"), 0u);
  EXPECT_NE(client.MakeConnection("", "Early", "rules"), nullptr);
  EXPECT_EQ(log, Strings({"accept rules"}));
}

}  // namespace
