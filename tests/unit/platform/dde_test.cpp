// DDEML within the process: string handles, the name service, connecting
// with a handle for each side, execute, poke, request, advise links,
// disconnecting, and transactions started from inside callbacks.
#include <cstring>
#include <functional>

#include "ddeml.h"
#include "w16test.h"

namespace {

// Runs both ends of DDEML conversations in one process: each callback turns what it receives into
// a Call, appends it to its Side and returns what the test's answer function gives. The fixture
// initializes a server and a client instance, and connect() registers the service and opens a
// conversation from the client. Tests then install their own answer, start transactions and
// compare the recorded types, handles and data with what the partner should have seen. The
// callbacks find their Side through two global pointers, which must be set before a callback can
// run.
struct Call {
    UINT type;
    UINT fmt;
    HCONV conv;
    // For XTYP_CONNECT these are the topic and the service; for the transactions a is the topic
    // and b the item.
    HSZ a, b;
    std::string data;
    DWORD d1, d2;
};

// Each side's callback records what it receives and lets the test answer.
struct Side {
    DWORD inst = 0;
    std::vector<Call> calls;
    // May be empty: record() then returns 0, which refuses a connection.
    std::function<HDDEDATA(const Call&)> answer;
};

// The callback signature has no room for a context pointer, so the current fixture's sides are
// reached through these globals.
Side* server = nullptr;
Side* client = nullptr;

// Asks for the size with a null buffer, then copies that many bytes. One trailing null is dropped,
// so the 3 bytes sent for "42" compare equal to "42".
std::string dataOf(HDDEDATA h) {
    DWORD n = DdeGetData(h, nullptr, 0, 0);
    std::string s(n, '\0');
    DdeGetData(h, reinterpret_cast<LPBYTE>(s.data()), n, 0);
    if (!s.empty() && s.back() == '\0') s.pop_back();
    return s;
}

HDDEDATA record(Side* side, UINT type, UINT fmt, HCONV conv, HSZ a, HSZ b, HDDEDATA data, DWORD d1, DWORD d2) {
    Call c{type, fmt, conv, a, b, data ? dataOf(data) : "", d1, d2};
    // Stored before the answer runs, so callbacks triggered from inside an answer are listed after
    // the one that caused them. The answer gets the local copy, which stays valid if such a nested
    // call makes the vector grow.
    side->calls.push_back(c);
    return side->answer ? side->answer(c) : 0;
}

HDDEDATA CALLBACK serverCallback(UINT t, UINT f, HCONV c, HSZ a, HSZ b, HDDEDATA d, DWORD d1, DWORD d2) {
    return record(server, t, f, c, a, b, d, d1, d2);
}

HDDEDATA CALLBACK clientCallback(UINT t, UINT f, HCONV c, HSZ a, HSZ b, HDDEDATA d, DWORD d1, DWORD d2) {
    return record(client, t, f, c, a, b, d, d1, d2);
}

class Dde : public W16Test {
protected:
    Side s, c;
    HSZ service = 0, topic = 0, item = 0;

    void SetUp() override {
        W16Test::SetUp();
        server = &s;
        client = &c;
        ASSERT_EQ(DdeInitialize(&s.inst, serverCallback, 0, 0), DMLERR_NO_ERROR);
        ASSERT_EQ(DdeInitialize(&c.inst, clientCallback, 0, 0), DMLERR_NO_ERROR);
        EXPECT_NE(s.inst, c.inst);
        service = DdeCreateStringHandle(s.inst, "Quorvel", CP_WINANSI);
        topic = DdeCreateStringHandle(s.inst, "Rules", CP_WINANSI);
        item = DdeCreateStringHandle(s.inst, "count", CP_WINANSI);
        // Accepts connections and nothing else; a test that replaces this after connecting no
        // longer accepts new ones unless its own answer does.
        s.answer = [](const Call& k) -> HDDEDATA { return k.type == XTYP_CONNECT ? 1 : 0; };
    }

    void TearDown() override {
        server = client = nullptr;
        W16Test::TearDown();
    }

    std::vector<UINT> types(const Side& side) {
        std::vector<UINT> t;
        for (const Call& k : side.calls) t.push_back(k.type);
        return t;
    }

    // Returns the client's handle, or 0 if the server refuses. The client's spellings differ in
    // case from the server's, so connecting also relies on case being ignored. A successful call
    // leaves XTYP_CONNECT and XTYP_CONNECT_CONFIRM in s.calls, where the tests read the server's
    // handle from the second entry.
    HCONV connect() {
        DdeNameService(s.inst, service, 0, DNS_REGISTER);
        HSZ svc = DdeCreateStringHandle(c.inst, "quorvel", CP_WINANSI);
        HSZ top = DdeCreateStringHandle(c.inst, "RULES", CP_WINANSI);
        return DdeConnect(c.inst, svc, top, nullptr);
    }
};

TEST_F(Dde, StringHandlesIgnoreCaseAndKeepTheFirstSpelling) {
    HSZ again = DdeCreateStringHandle(c.inst, "QUORVEL", CP_WINANSI);
    EXPECT_EQ(again, service);
    char buf[32];
    EXPECT_EQ(DdeQueryString(c.inst, again, buf, sizeof buf, CP_WINANSI), 7u);
    EXPECT_STREQ(buf, "Quorvel");
    EXPECT_EQ(DdeQueryString(c.inst, again, nullptr, 0, CP_WINANSI), 7u);
    // Room for 4 holds three characters and the null, and the count returned leaves out the null.
    EXPECT_EQ(DdeQueryString(c.inst, again, buf, 4, CP_WINANSI), 3u);
    EXPECT_STREQ(buf, "Quo");
    EXPECT_NE(DdeCreateStringHandle(c.inst, "Other", CP_WINANSI), service);
    EXPECT_EQ(DdeCreateStringHandle(0, "x", CP_WINANSI), 0u);  // no instance
}

TEST_F(Dde, OnlyRegisteredServicesAreOfferedAConnection) {
    HSZ svc = DdeCreateStringHandle(c.inst, "Quorvel", CP_WINANSI);
    // Nothing is registered yet, so the attempt fails without the server's callback being asked.
    EXPECT_EQ(DdeConnect(c.inst, svc, topic, nullptr), 0u);
    EXPECT_TRUE(s.calls.empty());
    EXPECT_EQ(DdeGetLastError(c.inst), static_cast<UINT>(DMLERR_NO_CONV_ESTABLISHED));
    HCONV conv = connect();
    ASSERT_NE(conv, 0u);
    // XTYP_CONNECT with the topic first, then at once the confirmation with
    // the server's own handle for the conversation.
    ASSERT_EQ(types(s), (std::vector<UINT>{XTYP_CONNECT, XTYP_CONNECT_CONFIRM}));
    EXPECT_EQ(s.calls[0].a, topic);
    EXPECT_EQ(s.calls[0].b, service);
    // No conversation exists yet while the server is still deciding.
    EXPECT_EQ(s.calls[0].conv, 0u);
    HCONV serverSide = s.calls[1].conv;
    EXPECT_NE(serverSide, 0u);
    EXPECT_NE(serverSide, conv);
    // A server that refuses gives no conversation.
    s.calls.clear();
    s.answer = nullptr;
    EXPECT_EQ(connect(), 0u);
    EXPECT_EQ(types(s), (std::vector<UINT>{XTYP_CONNECT}));
}

TEST_F(Dde, ExecutePokeAndRequest) {
    HCONV conv = connect();
    ASSERT_NE(conv, 0u);
    HCONV serverSide = s.calls[1].conv;
    s.calls.clear();
    // Installed after connect(), since it does not answer XTYP_CONNECT.
    s.answer = [&](const Call& k) -> HDDEDATA {
        if (k.type == XTYP_EXECUTE) return k.data == "(reset)" ? DDE_FACK : DDE_FNOTPROCESSED;
        if (k.type == XTYP_POKE) return DDE_FACK;
        if (k.type == XTYP_REQUEST)
            return DdeCreateDataHandle(s.inst, reinterpret_cast<LPBYTE>(const_cast<char*>("42")), 3, 0, k.b, k.fmt, 0);
        return 0;
    };
    // Starts at a value no transaction here reports, so the checks prove that result was written.
    DWORD result = 7;
    char cmd[] = "(reset)";
    // The length 8 is the seven characters of the command and its null.
    EXPECT_NE(DdeClientTransaction(reinterpret_cast<LPBYTE>(cmd), 8, conv, 0, 0, XTYP_EXECUTE, 5000, &result), 0u);
    EXPECT_EQ(result, static_cast<DWORD>(DDE_FACK));
    char bad[] = "(oops)";
    // DDE_FNOTPROCESSED makes the transaction itself return 0 and clears the DDE_FACK left in
    // result.
    EXPECT_EQ(DdeClientTransaction(reinterpret_cast<LPBYTE>(bad), 7, conv, 0, 0, XTYP_EXECUTE, 5000, &result), 0u);
    EXPECT_EQ(result, 0u);
    char value[] = "12";
    EXPECT_NE(DdeClientTransaction(reinterpret_cast<LPBYTE>(value), 3, conv, item, CF_TEXT, XTYP_POKE, 5000, &result), 0u);
    EXPECT_EQ(result, static_cast<DWORD>(DDE_FACK));
    HDDEDATA got = DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_REQUEST, 5000, &result);
    ASSERT_NE(got, 0u);
    EXPECT_EQ(dataOf(got), "42");
    DdeFreeDataHandle(got);
    ASSERT_EQ(types(s), (std::vector<UINT>{XTYP_EXECUTE, XTYP_EXECUTE, XTYP_POKE, XTYP_REQUEST}));
    EXPECT_EQ(s.calls[0].conv, serverSide);
    EXPECT_EQ(s.calls[0].a, topic);
    EXPECT_EQ(s.calls[0].data, "(reset)");
    EXPECT_EQ(s.calls[2].b, item);
    EXPECT_EQ(s.calls[2].fmt, static_cast<UINT>(CF_TEXT));
    EXPECT_EQ(s.calls[2].data, "12");
}

TEST_F(Dde, AdviseDeliversTheDataTheServerHasWhenItPosts) {
    HCONV conv = connect();
    ASSERT_NE(conv, 0u);
    // Captured by reference, so the server's answer to XTYP_ADVREQ reads the value at the time of
    // the post.
    std::string current = "1";
    bool haveData = true;
    s.answer = [&](const Call& k) -> HDDEDATA {
        if (k.type == XTYP_ADVSTART) return 1;
        if (k.type == XTYP_ADVREQ && haveData)
            return DdeCreateDataHandle(s.inst, reinterpret_cast<LPBYTE>(current.data()),
                                       static_cast<DWORD>(current.size() + 1), 0, k.b, k.fmt, 0);
        return 0;
    };
    DWORD result = 0;
    EXPECT_NE(DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_ADVSTART, 5000, &result), 0u);
    EXPECT_EQ(result, static_cast<DWORD>(DDE_FACK));
    // The server changes its value twice, then posts once: the client hears
    // the last value, once, before DdePostAdvise returns.
    current = "2";
    current = "3";
    c.calls.clear();
    EXPECT_TRUE(DdePostAdvise(s.inst, topic, item));
    ASSERT_EQ(types(c), (std::vector<UINT>{XTYP_ADVDATA}));
    EXPECT_EQ(c.calls[0].conv, conv);
    EXPECT_EQ(c.calls[0].b, item);
    EXPECT_EQ(c.calls[0].data, "3");
    // No data from the server: nothing is delivered.
    haveData = false;
    DdePostAdvise(s.inst, topic, item);
    EXPECT_EQ(c.calls.size(), 1u);
    // After the link stops, posting reaches nobody.
    haveData = true;
    // Data is available again, so the silence that follows comes from the ended link and not from
    // an empty answer.
    EXPECT_NE(DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_ADVSTOP, 5000, &result), 0u);
    DdePostAdvise(s.inst, topic, item);
    EXPECT_EQ(c.calls.size(), 1u);
    // XTYP_ADVSTOP being last shows that the final post did not even ask the server for data.
    EXPECT_EQ(types(s).back(), static_cast<UINT>(XTYP_ADVSTOP));
}

TEST_F(Dde, CallbacksMayTransactWhileTheyRun) {
    HCONV conv = connect();
    s.answer = [&](const Call& k) -> HDDEDATA {
        if (k.type == XTYP_ADVSTART) return 1;
        if (k.type == XTYP_ADVREQ || k.type == XTYP_REQUEST)
            return DdeCreateDataHandle(s.inst, reinterpret_cast<LPBYTE>(const_cast<char*>("v")), 2, 0, k.b, k.fmt, 0);
        return 0;
    };
    std::string fetched;
    // Runs inside DdePostAdvise: the server's data arrives as XTYP_ADVDATA, and the client
    // requests the item again and disconnects before the post has returned.
    c.answer = [&](const Call& k) -> HDDEDATA {
        if (k.type != XTYP_ADVDATA) return 0;
        HDDEDATA h = DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_REQUEST, 5000, nullptr);
        // The text must be copied out before the handle is freed.
        fetched = dataOf(h);
        DdeFreeDataHandle(h);
        DdeDisconnect(conv);  // and even end the conversation
        return DDE_FACK;
    };
    DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_ADVSTART, 5000, nullptr);
    EXPECT_TRUE(DdePostAdvise(s.inst, topic, item));
    EXPECT_EQ(fetched, "v");
    EXPECT_EQ(types(s).back(), static_cast<UINT>(XTYP_DISCONNECT));
}

TEST_F(Dde, DisconnectingTellsThePartnerAndEndsTheHandles) {
    HCONV conv = connect();
    ASSERT_NE(conv, 0u);
    HCONV serverSide = s.calls[1].conv;
    s.calls.clear();
    EXPECT_TRUE(DdeDisconnect(conv));
    ASSERT_EQ(types(s), (std::vector<UINT>{XTYP_DISCONNECT}));
    EXPECT_EQ(s.calls[0].conv, serverSide);
    EXPECT_TRUE(c.calls.empty());  // the side that ended it hears nothing
    DWORD result = 7;
    char cmd[] = "(x)";
    EXPECT_EQ(DdeClientTransaction(reinterpret_cast<LPBYTE>(cmd), 4, conv, 0, 0, XTYP_EXECUTE, 5000, &result), 0u);
    EXPECT_EQ(result, 0u);
    // The handle died with the first call, so a second disconnect fails.
    EXPECT_FALSE(DdeDisconnect(conv));
    // Ending an instance ends its conversations too.
    conv = connect();
    s.calls.clear();
    EXPECT_TRUE(DdeUninitialize(c.inst));
    EXPECT_EQ(types(s), (std::vector<UINT>{XTYP_DISCONNECT}));
}

TEST_F(Dde, DataHandlesCopyTheirBytes) {
    char bytes[] = "abcdef";
    // Takes 3 bytes starting at offset 2, which is "cde".
    HDDEDATA h = DdeCreateDataHandle(c.inst, reinterpret_cast<LPBYTE>(bytes), 3, 2, 0, CF_TEXT, 0);
    // Changes the first byte that was taken; a handle that only pointed at the source would now
    // read "Xde".
    bytes[2] = 'X';
    // The three bytes carry no null, so the zero fill is what ends the string for the comparison.
    char buf[8] = {};
    EXPECT_EQ(DdeGetData(h, reinterpret_cast<LPBYTE>(buf), sizeof buf, 0), 3u);
    EXPECT_STREQ(buf, "cde");
    // From offset 1 only "de" is left, which exactly fits the limit of 2.
    EXPECT_EQ(DdeGetData(h, reinterpret_cast<LPBYTE>(buf), 2, 1), 2u);
    DWORD size = 0;
    EXPECT_NE(DdeAccessData(h, &size), nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_TRUE(DdeFreeDataHandle(h));
    EXPECT_FALSE(DdeFreeDataHandle(h));
    EXPECT_EQ(DdeGetData(h, reinterpret_cast<LPBYTE>(buf), sizeof buf, 0), 0u);
}

}  // namespace
