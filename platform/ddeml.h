// DDEML: dynamic data exchange between the instances of this process.
// Instances, string handles (one table for all instances, compared without
// regard to case, answering the spelling first registered), the name
// service, conversations with a handle for each side, execute, poke and
// request transactions, advise links, and data handles. Every transaction
// is synchronous: the partner's callback runs inside the call, and callbacks
// may start further transactions.
#ifndef W16_DDEML_H
#define W16_DDEML_H

#include "w16types.h"

typedef DWORD HCONV;
typedef DWORD HSZ;
typedef DWORD HDDEDATA;

typedef HDDEDATA (CALLBACK* PFNCALLBACK)(UINT type, UINT fmt, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                         DWORD data1, DWORD data2);

typedef struct tagCONVCONTEXT {
    UINT cb;
    UINT wFlags;
    UINT wCountryID;
    int iCodePage;
    DWORD dwLangID;
    DWORD dwSecurity;
} CONVCONTEXT, *PCONVCONTEXT;

// Transaction classes and types.
#define XCLASS_BOOL 0x1000
#define XCLASS_DATA 0x2000
#define XCLASS_FLAGS 0x4000
#define XCLASS_NOTIFICATION 0x8000
#define XTYPF_NOBLOCK 0x0002
#define XTYPF_NODATA 0x0004
#define XTYPF_ACKREQ 0x0008
#define XTYP_MASK 0x00F0

#define XTYP_ERROR (0x0000 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
#define XTYP_ADVDATA (0x0010 | XCLASS_FLAGS)
#define XTYP_ADVREQ (0x0020 | XCLASS_DATA | XTYPF_NOBLOCK)
#define XTYP_ADVSTART (0x0030 | XCLASS_BOOL)
#define XTYP_ADVSTOP (0x0040 | XCLASS_NOTIFICATION)
#define XTYP_EXECUTE (0x0050 | XCLASS_FLAGS)
#define XTYP_CONNECT (0x0060 | XCLASS_BOOL | XTYPF_NOBLOCK)
#define XTYP_CONNECT_CONFIRM (0x0070 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
#define XTYP_POKE (0x0090 | XCLASS_FLAGS)
#define XTYP_REQUEST (0x00B0 | XCLASS_DATA)
#define XTYP_DISCONNECT (0x00C0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)

// The answers of XCLASS_FLAGS transactions and the result flags.
#define DDE_FACK 0x8000
#define DDE_FBUSY 0x4000
#define DDE_FNOTPROCESSED 0x0000

// Name service.
#define DNS_REGISTER 0x0001
#define DNS_UNREGISTER 0x0002
#define DNS_FILTERON 0x0004
#define DNS_FILTEROFF 0x0008

// Instance flags: a client-only instance receives no connections.
#define APPCMD_CLIENTONLY 0x00000010L

// Data handles the application keeps (the system does not free them after use).
#define HDATA_APPOWNED 0x0001

#define CP_WINANSI 1004
#define TIMEOUT_ASYNC 0xFFFFFFFFL

// Errors (DdeInitialize's answer and DdeGetLastError).
#define DMLERR_NO_ERROR 0
#define DMLERR_BUSY 0x4001
#define DMLERR_DLL_NOT_INITIALIZED 0x4003
#define DMLERR_DLL_USAGE 0x4004
#define DMLERR_INVALIDPARAMETER 0x4006
#define DMLERR_NOTPROCESSED 0x4009
#define DMLERR_NO_CONV_ESTABLISHED 0x400A

W16_EXTERN_C_BEGIN

UINT WINAPI DdeInitialize(LPDWORD inst, PFNCALLBACK callback, DWORD flags, DWORD reserved);
BOOL WINAPI DdeUninitialize(DWORD inst);
UINT WINAPI DdeGetLastError(DWORD inst);

HSZ WINAPI DdeCreateStringHandle(DWORD inst, LPCSTR text, int codePage);
BOOL WINAPI DdeFreeStringHandle(DWORD inst, HSZ hsz);
BOOL WINAPI DdeKeepStringHandle(DWORD inst, HSZ hsz);
DWORD WINAPI DdeQueryString(DWORD inst, HSZ hsz, LPSTR buf, DWORD max, int codePage);
int WINAPI DdeCmpStringHandles(HSZ a, HSZ b);

HDDEDATA WINAPI DdeNameService(DWORD inst, HSZ service, HSZ reserved, UINT flags);
HCONV WINAPI DdeConnect(DWORD inst, HSZ service, HSZ topic, PCONVCONTEXT context);
BOOL WINAPI DdeDisconnect(HCONV conv);
HDDEDATA WINAPI DdeClientTransaction(LPBYTE data, DWORD size, HCONV conv, HSZ item, UINT fmt, UINT type,
                                     DWORD timeout, LPDWORD result);
BOOL WINAPI DdePostAdvise(DWORD inst, HSZ topic, HSZ item);

HDDEDATA WINAPI DdeCreateDataHandle(DWORD inst, LPBYTE data, DWORD size, DWORD offset, HSZ item, UINT fmt,
                                    UINT flags);
DWORD WINAPI DdeGetData(HDDEDATA data, LPBYTE buf, DWORD max, DWORD offset);
LPBYTE WINAPI DdeAccessData(HDDEDATA data, LPDWORD size);
BOOL WINAPI DdeUnaccessData(HDDEDATA data);
BOOL WINAPI DdeFreeDataHandle(HDDEDATA data);

W16_EXTERN_C_END

#endif
