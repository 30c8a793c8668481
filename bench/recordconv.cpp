// Record -> FIX -> record through the library's conversions and through
// QuickFIX building and parsing the same messages, in one run; prints the
// ratio per step. Two messages: a new quote with its counterparty list
// (FQ01, 382 and its 375 items) and an FRA quote-book broadcast (C13, a
// group of 20-byte entries behind 80090).
//
// The message channel's profile is data/ziravor.ini, loaded once as at
// connect. A profile without an FQ01 section gets the new-quote layout added
// in memory.
#include <benchmark/benchmark.h>
#include <quickfix/DataDictionary.h>
#include <quickfix/Group.h>
#include <quickfix/Message.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "MachineLoad.h"
#include "QuickfixRatios.h"
#include "Verdict.h"
#include "fix/cob2fix.h"
#include "fix/fix2cob.h"
#include "ut/heap.h"
#include "ut/prof.h"

namespace
{

// The sender, target and sequence number go into both the library's session and the QuickFIX
// header, so the two builds can be compared.
const char *const senderID = "KORZT011";
const char *const targetID = "korzMsgSvr";
const int seqNum = 4711;
const int recBufSize = 2048;

// New quote, code 1001: header, flag, sequence number, quote number,
// contract, side, quantity, rate, anonymity, quote range, rate index, count.
const char *const fq01ColName =
    "80001,80002,80003,80004,80005,80030,80031,117,80021,80022,80107,223,80032,80033,80023,382";
// Inclusive start-end byte ranges for the 16 tags above, in the same order; for example "24-24" is
// the one-byte side column, and the ranges end at byte 59.
const char *const fq01Offsets =
    "0-1,2-5,6-13,14-19,20-23,24-24,25-29,30-34,35-38,39-39,40-42,43-50,51-51,52-54,55-56,57-59";

// 60 bytes of columns by fq01Offsets, the last being the count "003", then its three 4-byte items
// 0012, 0034 and 0056: 72 bytes in all.
std::string fq01Record()
{
    return std::string("02") + "1001" + "00000017" + "093015" + "0000" + "N" + "00042" + "Q0815" +
           "0306" + "B" + "010" + "002.1250" + "N" + "005" + "01" + "003" + "0012" + "0034" +
           "0056";
}

// FRA quote-book broadcast, code 0513: five entries of ticket, dealer, rate,
// quantity.
std::string c13Record()
{
    // 33 bytes before the entries, ending in the count "5".
    std::string r = std::string("02") + "0513" + "00000000" + "093016" + "0000" + " " + "0306" +
                    "B" + "01" + "5";
    // Five entries of 20 bytes each, making 133 bytes with the fixed part.
    const char *entries[] = {"A00010012002.1250010", "A00020034002.1300005", "A00030056002.1350020",
                             "A00040078002.1400001", "A00050090002.1450015"};
    for (const char *e : entries)
        r += e;
    return r;
}

// Tag parsed from the layout's column name, with the column's offset and length in the record.
struct Column {
    int tag;
    int start;
    int length;
};

// One message name: its table entry, its layout (parsed once, for the
// QuickFIX side) and its group, if it has one on either way.
struct Case {
    const char *name;
    std::string record;
    // Table entry found by the record's function id; it supplies MsgType and the message name.
    const bndConvMap_t *entry;
    std::vector<Column> cols;
    // Record length before any group items; the QuickFIX way back starts its group slots here.
    int fixedLen;
    int outCount;               // 382: 4-byte items the sender adds
    const fixGrpDef_t *inGroup; // the received message's group
    std::string wire;           // the FIX message the receiver converts
    // Body field order for QuickFIX, the layout's tags followed by a terminating 0.
    FIX::message_order bodyOrder;
};

class Profile
{
  public:
    // When the file does not open, pf stays null, and main checks for that.
    explicit Profile(const std::string &path)
    {
        if (profOpen(&pf, &arena, path.c_str()) != 0) {
            pf = nullptr;
            return;
        }
        // The FQ01 layout is added in memory only when the file lacks that section.
        if (profLookupSection(pf, "FQ01") == nullptr) {
            profAddSection(pf, "FQ01");
            profSetKey(pf, "colName", fq01ColName);
            profSetKey(pf, "cobOffset", fq01Offsets);
        }
    }
    // The profile lives in the arena, so copying is deleted: two copies would free it twice.
    ~Profile() { hpFree(arena); }
    Profile(const Profile &) = delete;
    Profile &operator=(const Profile &) = delete;
    const prof_t *get() const { return pf; }

  private:
    heap_t *arena = nullptr;
    prof_t *pf = nullptr;
};

fixs_t session()
{
    fixs_t s;
    // Zeroed so the ID strings are terminated and unused fields are zero.
    memset(&s, 0, sizeof s);
    s.fixVer = 43;
    strcpy(s.senderID, senderID);
    strcpy(s.targetID, targetID);
    s.Seq = seqNum;
    return s;
}

// The address of this session is what the conversion context carries.
fixs_t sess = session();

// --- the library -------------------------------------------------------

int toFixOurs(const cobConv_t *cv, const Case &c, char *out)
{
    // The entry is looked up on each call, so the lookup is inside the timed work, as it is on the
    // QuickFIX side. The 2048 matches the out buffers.
    const bndConvMap_t *e = getBndConvEntry(BND_MSG_TABLE, BND_BY_FUNCID, c.entry->funcId);
    return cob2Fix(cv, e, (int)c.record.size(), c.record.data(), 2048, out);
}

int toRecordOurs(const cobConv_t *cv, const Case &c, const std::string &wire, char *buf)
{
    // The receive takes MsgType from the message; here it is the case's.
    const bndConvMap_t *e = getBndConvEntry(BND_MSG_TABLE, BND_BY_MSGTYPE, c.entry->MsgType);
    // Returns the record length; agree treats 0 or less as failure.
    return fix2Cob(e, buf, cv, (int)wire.size(), wire.data(), recBufSize);
}

// --- QuickFIX ------------------------------------------------------------

const int headerOrder[] = {FIX::FIELD::BeginString,  FIX::FIELD::BodyLength,
                           FIX::FIELD::MsgType,      FIX::FIELD::SenderCompID,
                           FIX::FIELD::TargetCompID, FIX::FIELD::MsgSeqNum,
                           FIX::FIELD::SendingTime,  0};
// Header fields are written in this order, with 0 ending the list.
const FIX::message_order hdrOrder(headerOrder);
const FIX::message_order trlOrder(FIX::message_order::trailer);
// Group items start with tag 375, which is their delimiter.
const int itemOrder[] = {375, 0};

// The column's bytes as they stand, up to a zero byte.
std::string columnText(const std::string &rec, const Column &col)
{
    // Bytes are kept as they stand, spaces included; the text stops early only at a zero byte
    // inside the column.
    const char *p = rec.data() + col.start;
    const void *nul = memchr(p, '\0', (size_t)col.length);
    return std::string(p, nul ? (const char *)nul - p : col.length);
}

std::string toFixQuickfix(const Case &c)
{
    FIX::Message m(hdrOrder, trlOrder, c.bodyOrder);
    FIX::Header &h = m.getHeader();
    h.setField(FIX::BeginString("FIX.4.3"));
    h.setField(FIX::MsgType(c.entry->MsgType));
    h.setField(FIX::SenderCompID(senderID));
    h.setField(FIX::TargetCompID(targetID));
    h.setField(FIX::MsgSeqNum(seqNum));
    // Set to the current time, so withoutTime strips it before comparing.
    h.setField(FIX::SendingTime());
    const Column *count = nullptr;
    for (const Column &col : c.cols) {
        m.setField(col.tag, columnText(c.record, col));
        if (col.tag == 382)
            count = &col;
    }
    // Items follow the count column directly. For FQ01 the count sits at 57 to 59, so n is 3 and
    // the items are read from offset 60.
    if (c.outCount > 0 && count != nullptr) {
        int n = atoi(columnText(c.record, *count).c_str());
        const char *items = c.record.data() + count->start + count->length;
        for (int i = 0; i < n; i++) {
            FIX::Group g(382, 375, itemOrder);
            g.setField(375, std::string(items + 4 * i, 4));
            m.addGroup(g);
        }
        // addGroup rewrites 382 as a plain integer ("3"), so the record's "003" is set again to
        // match the library.
        m.setField(382, columnText(c.record, *count)); // the count as the record holds it
    }
    return m.toString();
}

void putColumn(char *buf, const Column &col, const std::string &v)
{
    // Values are left-aligned; shorter ones leave the blanks the caller put there.
    if ((int)v.size() > col.length)
        throw std::runtime_error("value longer than its column");
    memcpy(buf + col.start, v.data(), v.size());
}

void putFields(const FIX::FieldMap &map, const Case &c, char *buf)
{
    // A field whose tag no layout column has is skipped; a column with that tag is blanked and
    // then written.
    for (FIX::FieldMap::const_iterator i = map.begin(); i != map.end(); ++i) {
        for (const Column &col : c.cols) {
            if (col.tag == i->getTag()) {
                memset(buf + col.start, ' ', (size_t)col.length);
                putColumn(buf, col, i->getString());
            }
        }
    }
}

int toRecordQuickfix(const Case &c, const FIX::DataDictionary &dd, const std::string &wire,
                     char *buf)
{
    // Parsed with the dictionary from addGroups but without validation.
    FIX::Message m(wire, dd, false);
    // The whole buffer is blanked, so unfilled bytes of the columns and slots are spaces.
    memset(buf, ' ', recBufSize);
    putFields(m.getHeader(), c, buf);
    putFields(m, c, buf);
    putFields(m.getTrailer(), c, buf);
    int len = c.fixedLen;
    const fixGrpDef_t *g = c.inGroup;
    if (g != nullptr) {
        // The count tag is the group definition's column name; items are read 1 to n.
        int n = atoi(m.getField(atoi(g->countCol)).c_str());
        char *slot = buf + len;
        for (int i = 1; i <= n; i++) {
            const FIX::FieldMap &item = m.getGroupRef(i, atoi(g->countCol));
            for (int f = 0; f < g->nFld; f++) {
                std::string v = item.getField(g->fld[f].tag);
                if ((int)v.size() > g->fld[f].width)
                    throw std::runtime_error("group value longer than its slot");
                memcpy(slot, v.data(), v.size());
                slot += g->fld[f].width;
            }
        }
        // For the C13 case this is 33 plus five item widths.
        len += n * fixGrpItemWidth(g);
    }
    return len;
}

// The groups QuickFIX must know to parse the same messages.
void addGroups(FIX::DataDictionary &dd, const Case &c)
{
    // Without these tags and groups, QuickFIX would not gather the repeated 375 or entry fields
    // into the groups that getGroupRef reads.
    dd.addMsgType(c.entry->MsgType);
    for (const Column &col : c.cols) {
        dd.addField(col.tag);
        dd.addMsgField(c.entry->MsgType, col.tag);
    }
    if (c.outCount > 0) {
        FIX::DataDictionary item;
        item.addField(375);
        item.addMsgField("", 375);
        dd.addGroup(c.entry->MsgType, 382, 375, item);
    }
    if (c.inGroup != nullptr) {
        FIX::DataDictionary item;
        for (int f = 0; f < c.inGroup->nFld; f++) {
            item.addField(c.inGroup->fld[f].tag);
            item.addMsgField("", c.inGroup->fld[f].tag);
        }
        // The incoming group is delimited by its first item field.
        dd.addGroup(c.entry->MsgType, atoi(c.inGroup->countCol), c.inGroup->fld[0].tag, item);
    }
}

// --- set-up and checks -----------------------------------------------------

// The message with SendingTime's value taken out, to compare two builds.
std::string withoutTime(const std::string &msg)
{
    size_t at = msg.find("\x01"
                         "52=");
    // Removes the 52 field together with the SOH before it, then cuts after the SOH before 10=,
    // since the checksum covers the time.
    size_t end = at == std::string::npos ? at : msg.find('\x01', at + 1);
    std::string s = at == std::string::npos ? msg : msg.substr(0, at) + msg.substr(end);
    size_t sum = s.rfind("\x01"
                         "10=");
    return sum == std::string::npos ? s : s.substr(0, sum + 1);
}

bool makeCase(Case &c, const char *funcId, std::string record, const cobConv_t *cv)
{
    c.record = record;
    c.entry = getBndConvEntry(BND_MSG_TABLE, BND_BY_FUNCID, funcId);
    // Fails when the table has no entry for the id or the profile has no layout for its name.
    if (c.entry == nullptr)
        return false;
    c.name = c.entry->msgName;
    cobLayout_t layout;
    if (cobOpenLayout(cv, c.entry->msgName, &layout) != 0)
        return false;
    std::vector<int> order;
    for (int i = 0; i < layout.count; i++) {
        // The column name is the tag as digits, so "80001" gives 80001.
        Column col = {atoi(layout.col[i].name), layout.col[i].start, layout.col[i].length};
        c.cols.push_back(col);
        order.push_back(col.tag);
    }
    order.push_back(0);
    c.bodyOrder = FIX::message_order(order.data());
    c.fixedLen = cobFixedLen(&layout);
    // Nonzero for the message whose sender adds 382 items; the QuickFIX side builds the group only
    // then.
    c.outCount = isCobIterMsg(c.entry->msgName);
    c.inGroup = fixGrpDefOf(c.entry->msgName);
    return true;
}

// The broadcast as the gateway sends it: every column, then the group items.
std::string broadcastWire(const Case &c)
{
    // Each column is written as it stands, spaces included.
    std::string body;
    for (const Column &col : c.cols)
        body += std::to_string(col.tag) + "=" + columnText(c.record, col) + "\x01";
    const fixGrpDef_t *g = c.inGroup;
    // The entry count is the last column; the group definition is used without a null check, so
    // this is built only for C13.
    int n = atoi(columnText(c.record, c.cols.back()).c_str());
    const char *p = c.record.data() + c.fixedLen;
    for (int i = 0; i < n; i++) {
        for (int f = 0; f < g->nFld; f++) {
            body += std::to_string(g->fld[f].tag) + "=" + std::string(p, g->fld[f].width) + "\x01";
            p += g->fld[f].width;
        }
    }
    // The sender and target are swapped from the library's session because this comes from the
    // gateway; the sequence number and time are fixed.
    std::string hdr = "35=" + std::string(c.entry->MsgType) +
                      "\x01"
                      "49=" +
                      targetID +
                      "\x01"
                      "56=" +
                      senderID +
                      "\x01"
                      "34=77\x01"
                      "52=20261214-01:30:16\x01";
    std::string all = hdr + body;
    // BodyLength counts every byte after its own SOH up to the checksum.
    std::string msg = "8=FIX.4.3\x01"
                      "9=" +
                      std::to_string(all.size()) + "\x01" + all;
    unsigned sum = 0;
    for (unsigned char ch : msg)
        sum += ch;
    char tail[16];
    // The checksum is the sum of all bytes so far, modulo 256, as three digits.
    snprintf(tail, sizeof tail, "10=%03u\x01", sum % 256);
    return msg + tail;
}

// Both sides give the same message and the same record.
bool agree(const Case &c, const cobConv_t *cv, const FIX::DataDictionary &dd)
{
    char out[2048];
    int n = toFixOurs(cv, c, out);
    if (n <= 0) {
        fprintf(stderr, "%s: cob2Fix gives %d\n", c.name, n);
        return false;
    }
    std::string ours(out, n);
    std::string theirs = toFixQuickfix(c);
    if (withoutTime(ours) != withoutTime(theirs)) {
        fprintf(stderr, "%s: the two builds differ\n%s\n%s\n", c.name, ours.c_str(),
                theirs.c_str());
        return false;
    }
    char a[recBufSize];
    char b[recBufSize];
    int la = toRecordOurs(cv, c, c.wire, a);
    int lb = toRecordQuickfix(c, dd, c.wire, b);
    // The lengths must be equal and positive and the bytes identical, before the trip back is
    // compared with the original.
    if (la <= 0 || la != lb || memcmp(a, b, (size_t)la) != 0) {
        fprintf(stderr, "%s: the two records differ (%d, %d)\n", c.name, la, lb);
        return false;
    }
    // What comes back is what went in, as far as the way back carries it.
    size_t back = c.inGroup != nullptr ? c.record.size() : (size_t)c.fixedLen;
    if ((size_t)la != back || c.record.compare(0, back, a, back) != 0) {
        fprintf(stderr, "%s: the record does not come back\n", c.name);
        return false;
    }
    printf("%s: record %d bytes, sent %d bytes, received %d bytes, record back %d bytes\n", c.name,
           (int)c.record.size(), n, (int)c.wire.size(), la);
    return true;
}

// These point at the case, context and dictionary in main, which outlive the benchmarks run there.
struct BenchArgs {
    const Case *c;
    const cobConv_t *cv;
    const FIX::DataDictionary *dd;
};

void BM_ToFixOurs(benchmark::State &st, BenchArgs r)
{
    char out[2048];
    // One output buffer serves every iteration; DoNotOptimize keeps each result alive.
    for (auto _ : st)
        benchmark::DoNotOptimize(toFixOurs(r.cv, *r.c, out));
}

void BM_ToFixQuickfix(benchmark::State &st, BenchArgs r)
{
    for (auto _ : st)
        benchmark::DoNotOptimize(toFixQuickfix(*r.c));
}

void BM_ToRecordOurs(benchmark::State &st, BenchArgs r)
{
    char buf[recBufSize];
    for (auto _ : st)
        benchmark::DoNotOptimize(toRecordOurs(r.cv, *r.c, r.c->wire, buf));
}

void BM_ToRecordQuickfix(benchmark::State &st, BenchArgs r)
{
    char buf[recBufSize];
    for (auto _ : st)
        benchmark::DoNotOptimize(toRecordQuickfix(*r.c, *r.dd, r.c->wire, buf));
}

} // namespace

int main(int argc, char **argv)
{
    // Loaded once before any conversion.
    Profile profile(std::string(KORZ_SOURCE_DIR) + "/data/ziravor.ini");
    if (profile.get() == nullptr) {
        fprintf(stderr, "data/ziravor.ini does not load\n");
        return korzbench::verdictStatus();
    }
    cobConv_t cv = {COB_MSG_CHANNEL, profile.get(), nullptr, &sess};
    Case cases[2];
    // Both cases need a table entry and a layout; the check below uses the same dictionary for
    // both.
    if (!makeCase(cases[0], "1001", fq01Record(), &cv) ||
        !makeCase(cases[1], "0513", c13Record(), &cv)) {
        fprintf(stderr, "no layout for FQ01 or C13\n");
        return korzbench::verdictStatus();
    }
    FIX::DataDictionary dd;
    dd.setVersion("FIX.4.3");
    for (const Case &c : cases)
        addGroups(dd, c);
    // FQ01 comes back as the library sent it; C13 arrives as the gateway
    // sends it, its entries included.
    char out[2048];
    // FQ01's incoming message is the library's own output; a failed build leaves it empty, and
    // agree then fails.
    int n = toFixOurs(&cv, cases[0], out);
    cases[0].wire.assign(out, n > 0 ? n : 0);
    cases[1].wire = broadcastWire(cases[1]);
    for (const Case &c : cases) {
        // A case whose two sides disagree gets no benchmarks.
        const bool same = korzbench::holds(agree(c, &cv, dd));
        printf("%s: both give the same message and record, and the record comes back (check: "
               "%s)\n",
               c.name, korzbench::checkWord(same));
        if (!same)
            continue;
        BenchArgs r = {&c, &cv, &dd};
        std::string b = c.name;
        for (const char *step : {"ToFix", "ToRecord"})
            for (const char *side : {"ours", "quickfix"}) {
                // "ToFix" has 'F' at index 2 and "ToRecord" does not; "ours" starts with 'o'. The
                // registered names, such as "ToFix/ours/" plus the case name, must match those
                // looked up below.
                const bool toFix = step[2] == 'F', ours = side[0] == 'o';
                korzbench::registered(benchmark::RegisterBenchmark(
                    (std::string(step) + "/" + side + "/" + b).c_str(),
                    toFix ? (ours ? BM_ToFixOurs : BM_ToFixQuickfix)
                          : (ours ? BM_ToRecordOurs : BM_ToRecordQuickfix),
                    r));
            }
    }
    const std::string load = korzbench::machineLoad();
    std::vector<char *> args;
    korzbench::initialize(argc, argv, args);
    korzbench::RepetitionTimes rep;
    // Each benchmark's repetition times are collected for the ratios below.
    if (!korzbench::runBenchmarks(&rep))
        return korzbench::verdictStatus();
    printf("\nratio QuickFIX time / our time, CPU time of the fastest and of the median of the "
           "repetitions; at the start %s\n",
           load.c_str());
    for (const Case &c : cases) {
        const std::string b = c.name;
        std::vector<std::string> ours, theirs;
        for (const char *step : {"ToFix", "ToRecord"}) {
            ours.push_back(std::string(step) + "/ours/" + b);
            theirs.push_back(std::string(step) + "/quickfix/" + b);
            // QuickFIX time over the library's time for one step, against a goal of 2.
            korzbench::ratioLine(rep, std::string(step) + " " + b + " (goal 2)", {ours.back()},
                                 {theirs.back()}, 2.0);
        }
        // Both steps' names are passed together for the round trip.
        korzbench::ratioLine(rep, "RoundTrip " + b + " (goal 2)", ours, theirs, 2.0);
    }
    benchmark::Shutdown();
    return korzbench::verdictStatus();
}
