// DDEML within the process. A conversation joins a client instance and a
// server instance and has a handle for each side; a transaction on the
// client's handle calls the server's callback at once with the server's
// handle, and DdePostAdvise asks the server for the data of each advise
// link (XTYP_ADVREQ) and hands it to that link's client (XTYP_ADVDATA)
// before it returns. The tables are walked over copies, so callbacks may
// connect, transact and disconnect while they run.
#include "ddeml.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "trace.h"
#include "wintern.h"

namespace w16 {

namespace {

// One registered user of the library, able to act as client, server or both. lastError stays until
// DdeGetLastError reads it.
struct DdeInstance {
    PFNCALLBACK callback = nullptr;
    DWORD flags = 0;
    bool filter = true;  // only registered services are offered connections
    // Each entry holds one use of its string, taken on registration and given back on removal.
    std::vector<HSZ> services;
    UINT lastError = DMLERR_NO_ERROR;
};

// An advise link is identified by item and format together; starting the same pair again replaces
// its flags.
struct Link {
    HSZ item = 0;
    UINT fmt = 0;
    UINT flags = 0;  // XTYPF_NODATA, XTYPF_ACKREQ
};

// Shared by its two entries in the conversation table and by calls in progress, so it outlives its
// removal from the table until the last of them lets go.
struct Conversation {
    HCONV client = 0, server = 0;
    DWORD clientInst = 0, serverInst = 0;
    HSZ service = 0, topic = 0;
    std::vector<Link> links;
};

struct Atom {
    std::string text;  // the first spelling registered
    int uses = 0;
};

// The bytes behind a data handle. With appOwned set, release leaves them alone; inst names the
// instance whose end removes them in either case.
struct Data {
    std::vector<BYTE> bytes;
    HSZ item = 0;
    UINT fmt = 0;
    bool appOwned = false;
    DWORD inst = 0;
};

// Handles are handed out by counting up, so a stale handle is not found again under a new object.
// byText is keyed by the lower-case text and leads to the entry in atoms.
struct DdeState {
    std::map<DWORD, DdeInstance> instances;  // in the order of initialisation
    std::map<HCONV, std::shared_ptr<Conversation>> conversations;  // both handles of each
    std::map<std::string, HSZ> byText;
    std::map<HSZ, Atom> atoms;
    std::map<HDDEDATA, Data> data;
    DWORD nextInst = 1;
    HSZ nextAtom = 0xC000;
    HCONV nextConv = 0x10000;
    HDDEDATA nextData = 0x20000;
};

DdeState* ds = nullptr;

DdeState& D() {
    if (!ds) ds = new DdeState();
    return *ds;
}

// The pointer holds until the instance is erased, which a callback may cause; code that continues
// after a callback has to look the instance up again.
DdeInstance* instanceOf(DWORD id) {
    auto it = D().instances.find(id);
    return it == D().instances.end() ? nullptr : &it->second;
}

// Records an error for DdeGetLastError; an instance that has ended meanwhile is skipped.
void fail(DWORD inst, UINT error) {
    if (DdeInstance* i = instanceOf(inst)) i->lastError = error;
}

std::string folded(const char* s) {
    std::string o;
    // The cast to unsigned char is required because tolower is undefined for negative values other
    // than EOF.
    for (; *s; ++s) o += static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
    return o;
}

// Calls an instance's callback, or returns 0 if the instance is gone, which callers take as a
// refusal or as no data.
HDDEDATA call(DWORD inst, UINT type, UINT fmt, HCONV conv, HSZ a, HSZ b, HDDEDATA data, DWORD d1, DWORD d2) {
    DdeInstance* i = instanceOf(inst);
    if (!i || !i->callback) return 0;
    // Copied first, since the callback may uninitialise its own instance and destroy the entry i
    // points to.
    PFNCALLBACK cb = i->callback;
    TraceScope program(false);
    return cb(type, fmt, conv, a, b, data, d1, d2);
}

// Copies the bytes into a new entry. Without a source the data is zero-filled, and a size of 0
// still yields a valid handle.
HDDEDATA newData(DWORD inst, const BYTE* bytes, DWORD size, HSZ item, UINT fmt, bool appOwned) {
    DdeState& d = D();
    Data x;
    x.bytes.assign(size, 0);
    if (bytes && size) std::memcpy(x.bytes.data(), bytes, size);
    x.item = item;
    x.fmt = fmt;
    x.appOwned = appOwned;
    x.inst = inst;
    HDDEDATA h = d.nextData++;
    d.data[h] = std::move(x);
    return h;
}

// A handle the system made for one delivery goes when the delivery is done.
void release(HDDEDATA h) {
    auto it = D().data.find(h);
    // The callback may have freed the handle itself, and 0 is never a stored handle; in both cases
    // nothing is found and nothing happens.
    if (it != D().data.end() && !it->second.appOwned) D().data.erase(it);
}

// Returns a shared pointer, or null once the conversation has ended. Testing either handle after a
// callback shows whether the conversation still stands.
std::shared_ptr<Conversation> conversationOf(HCONV h) {
    auto it = D().conversations.find(h);
    return it == D().conversations.end() ? nullptr : it->second;
}

void forget(const std::shared_ptr<Conversation>& c) {
    D().conversations.erase(c->client);
    D().conversations.erase(c->server);
}

// Ends a conversation from one side: the partner hears XTYP_DISCONNECT.
void disconnect(const std::shared_ptr<Conversation>& c, HCONV from) {
    // Removed before the partner is told, so a callback that disconnects the same conversation
    // finds nothing and cannot start a second round.
    forget(c);
    bool fromClient = from == c->client;
    DWORD partner = fromClient ? c->serverInst : c->clientInst;
    HCONV partnerConv = fromClient ? c->server : c->client;
    call(partner, XTYP_DISCONNECT, 0, partnerConv, 0, 0, 0, 0, c->clientInst == c->serverInst ? 1 : 0);
}

}  // namespace

void resetDde() {
    delete ds;
    ds = nullptr;
}

}  // namespace w16

using namespace w16;

extern "C" {

// With *inst at 0 this creates an instance and stores its id there. With an existing id it
// replaces the flags and keeps the callback. Errors come back as the return value, not through
// lastError.
UINT WINAPI DdeInitialize(LPDWORD inst, PFNCALLBACK callback, DWORD flags, DWORD) {
    W16_TRACE("DdeInitialize", inst ? *inst : 0, flags);
    if (!inst || !callback) return DMLERR_INVALIDPARAMETER;
    DdeState& d = D();
    if (*inst) {
        DdeInstance* i = instanceOf(*inst);
        if (!i) return DMLERR_INVALIDPARAMETER;
        i->flags = flags;
        return DMLERR_NO_ERROR;
    }
    DWORD id = d.nextInst++;
    DdeInstance i;
    i.callback = callback;
    i.flags = flags;
    d.instances[id] = i;
    *inst = id;
    return DMLERR_NO_ERROR;
}

// Ends the instance's conversations, then gives up its service names and data. The instance stays
// registered during the disconnects, so that one talking to itself still hears XTYP_DISCONNECT.
BOOL WINAPI DdeUninitialize(DWORD inst) {
    W16_TRACE("DdeUninitialize", inst);
    if (!instanceOf(inst)) return FALSE;
    // Gathered first, because disconnect erases from the table. A conversation of the instance
    // with itself is gathered twice; the second time its handles are gone and it is skipped.
    std::vector<std::shared_ptr<Conversation>> ends;
    for (auto& [h, c] : D().conversations)
        if ((c->clientInst == inst && h == c->client) || (c->serverInst == inst && h == c->server)) ends.push_back(c);
    for (auto& c : ends)
        if (conversationOf(c->client)) disconnect(c, c->clientInst == inst ? c->client : c->server);
    if (DdeInstance* i = instanceOf(inst))
        for (HSZ s : i->services) DdeFreeStringHandle(inst, s);
    D().instances.erase(inst);
    for (auto it = D().data.begin(); it != D().data.end();) {
        if (it->second.inst == inst) it = D().data.erase(it);
        else ++it;
    }
    return TRUE;
}

// Reading the error also clears it, so a second call returns DMLERR_NO_ERROR.
UINT WINAPI DdeGetLastError(DWORD inst) {
    DdeInstance* i = instanceOf(inst);
    if (!i) return DMLERR_DLL_NOT_INITIALIZED;
    UINT e = i->lastError;
    i->lastError = DMLERR_NO_ERROR;
    return e;
}

// Texts that differ only in case share one handle. After Prices and then PRICES the handle is the
// same, its count is 2 and DdeQueryString still gives Prices. Null or empty text gives 0.
HSZ WINAPI DdeCreateStringHandle(DWORD inst, LPCSTR text, int) {
    W16_TRACE("DdeCreateStringHandle", inst, text ? text : "");
    if (!instanceOf(inst)) return 0;
    if (!text || !*text) return 0;
    DdeState& d = D();
    std::string key = folded(text);
    auto it = d.byText.find(key);
    if (it != d.byText.end()) {
        ++d.atoms[it->second].uses;
        return it->second;
    }
    HSZ h = d.nextAtom++;
    d.byText[key] = h;
    d.atoms[h] = Atom{text, 1};
    return h;
}

BOOL WINAPI DdeFreeStringHandle(DWORD inst, HSZ hsz) {
    if (!instanceOf(inst)) return FALSE;
    DdeState& d = D();
    auto it = d.atoms.find(hsz);
    if (it == d.atoms.end()) return FALSE;
    // The last use removes both entries. The text key goes first because it is computed from the
    // atom that is erased next.
    if (--it->second.uses <= 0) {
        d.byText.erase(folded(it->second.text.c_str()));
        d.atoms.erase(it);
    }
    return TRUE;
}

BOOL WINAPI DdeKeepStringHandle(DWORD inst, HSZ hsz) {
    if (!instanceOf(inst)) return FALSE;
    auto it = D().atoms.find(hsz);
    if (it == D().atoms.end()) return FALSE;
    ++it->second.uses;
    return TRUE;
}

// Without a buffer, returns the full length. Otherwise copies at most max - 1 characters, adds the
// terminator and returns the number copied.
DWORD WINAPI DdeQueryString(DWORD inst, HSZ hsz, LPSTR buf, DWORD max, int) {
    if (buf && max > 0) buf[0] = 0;
    if (!instanceOf(inst)) return 0;
    auto it = D().atoms.find(hsz);
    if (it == D().atoms.end()) return 0;
    const std::string& t = it->second.text;
    if (!buf) return static_cast<DWORD>(t.size());
    if (max == 0) return 0;
    size_t n = std::min<size_t>(max - 1, t.size());
    std::memcpy(buf, t.data(), n);
    buf[n] = 0;
    return static_cast<DWORD>(n);
}

// Equal handles mean equal text apart from case. The order of unequal ones follows the handle
// values, not the alphabet.
int WINAPI DdeCmpStringHandles(HSZ a, HSZ b) { return a < b ? -1 : a > b ? 1 : 0; }

// Handles the flags in sequence: filter, registration, removal. Other instances are not notified.
HDDEDATA WINAPI DdeNameService(DWORD inst, HSZ service, HSZ, UINT flags) {
    W16_TRACE("DdeNameService", inst, service, flags);
    DdeInstance* i = instanceOf(inst);
    if (!i) return 0;
    if (flags & DNS_FILTERON) i->filter = true;
    if (flags & DNS_FILTEROFF) i->filter = false;
    if (flags & DNS_REGISTER) {
        if (!D().atoms.count(service)) {
            i->lastError = DMLERR_INVALIDPARAMETER;
            return 0;
        }
        // A repeated registration adds neither an entry nor a use, so a single removal is enough.
        if (std::find(i->services.begin(), i->services.end(), service) == i->services.end()) {
            DdeKeepStringHandle(inst, service);
            i->services.push_back(service);
        }
    }
    // Service 0 removes all names. They are collected first because the list shrinks during
    // removal.
    if (flags & DNS_UNREGISTER) {
        std::vector<HSZ> gone;
        for (HSZ s : i->services)
            if (service == 0 || s == service) gone.push_back(s);
        for (HSZ s : gone) {
            i->services.erase(std::find(i->services.begin(), i->services.end(), s));
            DdeFreeStringHandle(inst, s);
        }
    }
    return 1;
}

// Offers the conversation to the possible servers in order of their ids and joins the first whose
// callback accepts. The calling instance can be among them.
HCONV WINAPI DdeConnect(DWORD inst, HSZ service, HSZ topic, PCONVCONTEXT) {
    W16_TRACE("DdeConnect", inst, service, topic);
    if (!instanceOf(inst)) return 0;
    if (!D().atoms.count(service) || !D().atoms.count(topic)) {
        fail(inst, DMLERR_INVALIDPARAMETER);
        return 0;
    }
    // A list of ids is taken because callbacks may add or end instances; one that has ended in the
    // meantime answers 0 and is passed over.
    std::vector<DWORD> servers;
    for (auto& [id, i] : D().instances) {
        if (i.flags & APPCMD_CLIENTONLY) continue;
        // With the filter off, an instance is offered services it never registered.
        if (i.filter && std::find(i.services.begin(), i.services.end(), service) == i.services.end()) continue;
        servers.push_back(id);
    }
    for (DWORD s : servers) {
        DWORD same = s == inst ? 1 : 0;
        if (!call(s, XTYP_CONNECT, 0, 0, topic, service, 0, 0, same)) continue;
        // The server's callback may have ended either instance, and a conversation needs both.
        if (!instanceOf(inst) || !instanceOf(s)) return 0;
        DdeState& d = D();
        auto c = std::make_shared<Conversation>();
        c->client = d.nextConv++;
        c->server = d.nextConv++;
        c->clientInst = inst;
        c->serverInst = s;
        c->service = service;
        c->topic = topic;
        d.conversations[c->client] = c;
        d.conversations[c->server] = c;
        call(s, XTYP_CONNECT_CONFIRM, 0, c->server, topic, service, 0, 0, same);
        // The server may already have disconnected while confirming, in which case the client
        // handle is no longer valid.
        return conversationOf(c->client) ? c->client : 0;
    }
    fail(inst, DMLERR_NO_CONV_ESTABLISHED);
    return 0;
}

// Works from either side; the handle passed decides which partner is told.
BOOL WINAPI DdeDisconnect(HCONV conv) {
    W16_TRACE("DdeDisconnect", conv);
    std::shared_ptr<Conversation> c = conversationOf(conv);
    if (!c) return FALSE;
    disconnect(c, conv);
    return TRUE;
}

// Runs one transaction from the client's side. Returns 0 on failure; on success a request returns
// a data handle and the others return 1.
HDDEDATA WINAPI DdeClientTransaction(LPBYTE data, DWORD size, HCONV conv, HSZ item, UINT fmt, UINT type,
                                     DWORD timeout, LPDWORD result) {
    W16_TRACE("DdeClientTransaction", conv, item, fmt, type, timeout);
    (void)timeout;  // every transaction completes before the call returns
    if (result) *result = 0;
    std::shared_ptr<Conversation> c = conversationOf(conv);
    if (!c || conv != c->client) {  // ended, or the server's side
        if (c) fail(c->serverInst, DMLERR_INVALIDPARAMETER);
        return 0;
    }
    DWORD client = c->clientInst, server = c->serverInst;
    // The two option bits are stripped so the switch sees the plain type; XTYP_ADVSTART reads them
    // again from type for its link.
    UINT base = type & ~static_cast<UINT>(XTYPF_NODATA | XTYPF_ACKREQ);
    // Turns the server's status into the result. The acknowledge bit is tested first; without it
    // the busy bit separates DMLERR_BUSY from DMLERR_NOTPROCESSED.
    auto acked = [&](HDDEDATA answer) -> HDDEDATA {
        if (static_cast<UINT>(answer) & DDE_FACK) {
            if (result) *result = DDE_FACK;
            return 1;
        }
        if (result) *result = static_cast<UINT>(answer) & DDE_FBUSY;
        fail(client, (static_cast<UINT>(answer) & DDE_FBUSY) ? DMLERR_BUSY : DMLERR_NOTPROCESSED);
        return 0;
    };
    switch (base) {
        case XTYP_EXECUTE:
        case XTYP_POKE: {
            // The data as a handle for the server: the bytes given, or the
            // handle itself when the size is -1.
            bool handle = size == 0xFFFFFFFFu;
            HDDEDATA h = handle ? static_cast<HDDEDATA>(reinterpret_cast<uintptr_t>(data))
                                : newData(server, data, size, item, fmt, false);
            HDDEDATA answer = call(server, base, base == XTYP_POKE ? fmt : 0, c->server, c->topic,
                                   base == XTYP_POKE ? item : 0, h, 0, 0);
            // Drops the temporary handle, and also one passed in by the client unless it is
            // application-owned. The answer is a status value and is not affected.
            release(h);
            return acked(answer);
        }
        case XTYP_REQUEST: {
            HDDEDATA h = call(server, XTYP_REQUEST, fmt, c->server, c->topic, item, 0, 0, 0);
            // Looked up only after the callback, which may have created the handle just then. An
            // answer that is not a known handle counts as no data.
            auto it = D().data.find(h);
            if (!h || it == D().data.end()) {
                fail(client, DMLERR_NOTPROCESSED);
                return 0;
            }
            if (result) *result = DDE_FACK;
            // An ordinary handle passes to the client, which then has to free it. An
            // application-owned one stays with the server, and the client receives a copy.
            if (!it->second.appOwned) {
                it->second.inst = client;
                return h;
            }
            Data copy = it->second;
            return newData(client, copy.bytes.data(), static_cast<DWORD>(copy.bytes.size()), copy.item, copy.fmt, false);
        }
        case XTYP_ADVSTART: {
            if (!call(server, XTYP_ADVSTART, fmt, c->server, c->topic, item, 0, 0, 0)) {
                fail(client, DMLERR_NOTPROCESSED);
                return 0;
            }
            // The server may have ended the conversation in its callback, and a link must not be
            // added to an ended one.
            if (!conversationOf(conv)) return 0;
            auto same = [&](const Link& l) { return l.item == item && l.fmt == fmt; };
            auto it = std::find_if(c->links.begin(), c->links.end(), same);
            if (it == c->links.end()) c->links.push_back(Link{item, fmt, static_cast<UINT>(type & (XTYPF_NODATA | XTYPF_ACKREQ))});
            else it->flags = static_cast<UINT>(type & (XTYPF_NODATA | XTYPF_ACKREQ));
            if (result) *result = DDE_FACK;
            return 1;
        }
        case XTYP_ADVSTOP: {
            auto it = std::find_if(c->links.begin(), c->links.end(),
                                   [&](const Link& l) { return l.item == item && l.fmt == fmt; });
            if (it == c->links.end()) {
                fail(client, DMLERR_NOTPROCESSED);
                return 0;
            }
            // The link goes before the server is told, so a DdePostAdvise from within that
            // callback no longer finds it.
            c->links.erase(it);
            call(server, XTYP_ADVSTOP, fmt, c->server, c->topic, item, 0, 0, 0);
            if (result) *result = DDE_FACK;
            return 1;
        }
        default:
            fail(client, DMLERR_INVALIDPARAMETER);
            return 0;
    }
}

// Serves the advise links for one topic and item on conversations where inst is the server. Topic
// and item are compared by handle.
BOOL WINAPI DdePostAdvise(DWORD inst, HSZ topic, HSZ item) {
    W16_TRACE("DdePostAdvise", inst, topic, item);
    if (!instanceOf(inst)) return FALSE;
    struct Due {
        std::shared_ptr<Conversation> c;
        Link link;
    };
    std::vector<Due> due;
    for (auto& [h, c] : D().conversations) {
        // Each conversation is in the table under both handles; accepting the server's entry alone
        // avoids delivering twice.
        if (h != c->server || c->serverInst != inst || c->topic != topic) continue;
        for (const Link& l : c->links)
            if (l.item == item) due.push_back(Due{c, l});
    }
    for (size_t k = 0; k < due.size(); ++k) {
        const Due& d = due[k];
        // An earlier callback in this loop may have ended the conversation.
        if (!conversationOf(d.c->server)) continue;
        // Tells the server how many requests are still to come: with three links due it sees 2, 1
        // and 0.
        DWORD remaining = static_cast<DWORD>(due.size() - k - 1);
        HDDEDATA h = call(inst, XTYP_ADVREQ, d.link.fmt, d.c->server, topic, item, 0, remaining, 0);
        if (!conversationOf(d.c->client)) {
            release(h);
            continue;
        }
        bool noData = (d.link.flags & XTYPF_NODATA) != 0;
        // A link with XTYPF_NODATA gets the notice with handle 0. For other links, a server that
        // supplies nothing means no call to the client.
        if (h || noData) call(d.c->clientInst, XTYP_ADVDATA, d.link.fmt, d.c->client, topic, item, noData ? 0 : h, 0, 0);
        release(h);
    }
    return TRUE;
}

// The offset is applied to the source, and size counts from there: offset 2 and size 4 copy source
// bytes 2 to 5.
HDDEDATA WINAPI DdeCreateDataHandle(DWORD inst, LPBYTE data, DWORD size, DWORD offset, HSZ item, UINT fmt,
                                    UINT flags) {
    if (!instanceOf(inst)) return 0;
    return newData(inst, data ? data + offset : nullptr, size, item, fmt, (flags & HDATA_APPOWNED) != 0);
}

// Without a buffer, returns the bytes left after offset. For 10 bytes and offset 4 that is 6; with
// a buffer and max 4 it copies 4. An offset at or past the end gives 0.
DWORD WINAPI DdeGetData(HDDEDATA data, LPBYTE buf, DWORD max, DWORD offset) {
    auto it = D().data.find(data);
    if (it == D().data.end()) return 0;
    const std::vector<BYTE>& b = it->second.bytes;
    if (offset >= b.size()) return 0;
    DWORD left = static_cast<DWORD>(b.size() - offset);
    if (!buf) return left;
    DWORD n = std::min(left, max);
    std::memcpy(buf, b.data() + offset, n);
    return n;
}

// Returns a pointer to the stored bytes themselves, not a copy. It holds until the entry is
// erased, because the vector is not resized after newData fills it.
LPBYTE WINAPI DdeAccessData(HDDEDATA data, LPDWORD size) {
    auto it = D().data.find(data);
    if (size) *size = 0;
    if (it == D().data.end()) return nullptr;
    if (size) *size = static_cast<DWORD>(it->second.bytes.size());
    return it->second.bytes.data();
}

// Accessing takes no lock, so this merely confirms that the handle exists.
BOOL WINAPI DdeUnaccessData(HDDEDATA data) { return D().data.count(data) ? TRUE : FALSE; }

// Frees application-owned data as well, unlike release. Freeing a handle twice returns FALSE the
// second time.
BOOL WINAPI DdeFreeDataHandle(HDDEDATA data) {
    W16_TRACE("DdeFreeDataHandle", data);
    return D().data.erase(data) ? TRUE : FALSE;
}

}  // extern "C"
