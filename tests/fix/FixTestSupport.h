#pragma once
// Shared set-up of the library's FIX tests: a session context with sender,
// target and version, and a manual clock at a fixed UTC time.
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "fix/fixs.h"
#include "ut/uclock.h"

// 2026-03-10 01:30:05 UTC (09:30:05 in Taipei, far from midnight).
constexpr int64_t kFixTestNowMs = 1773106205000LL;
constexpr const char *kFixTestNowText = "20260310-01:30:05";

inline void fixTestSession(fixs_t *s, const char *sender = "KORZ01", const char *target = "GW01",
                           int seq = 7)
{
    memset(s, 0, sizeof *s);
    s->magic = FIXS_MAGIC;
    s->fixVer = 43;
    strcpy(s->senderID, sender);
    strcpy(s->targetID, target);
    strcpy(s->SessID, target);
    s->Seq = seq;
    s->EncryptMethod = '0';
    s->sock = -1;
    s->apfd = -1;
    s->LogBody = 'Y';
    s->LogSendAPMsg = 'Y';
}

// "|" stands for SOH in expected texts.
inline std::string soh(std::string t)
{
    for (char &c : t)
        if (c == '|')
            c = '\x01';
    return t;
}

inline std::string bar(std::string t)
{
    for (char &c : t)
        if (c == '\x01')
            c = '|';
    return t;
}

// A complete message: prefix with the right BodyLength and the CheckSum.
std::string fixFrame(const std::string &body, const char *begin = "8=FIX.4.3");

// Local time of Taipei (ctest sets it too; this holds when a binary runs alone).
struct TaipeiTime {
    TaipeiTime()
    {
        setenv("TZ", "Asia/Taipei", 1);
        tzset();
    }
};

struct ManualClock {
    explicit ManualClock(int64_t ms = kFixTestNowMs) { uClockSetManual(ms); }
    ~ManualClock() { uClockSetSystem(); }
};
