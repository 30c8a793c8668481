// Parse and pack of the same messages by the library's codec and by
// QuickFIX's FIX::Message, in one run; prints the ratio per message.
#include <benchmark/benchmark.h>
#include <quickfix/Group.h>
#include <quickfix/Message.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "MachineLoad.h"
#include "QuickfixRatios.h"
#include "Verdict.h"
#include "fix/fixcheck.h"
#include "fix/fixmsg.h"

namespace
{

// Tag and value pairs in wire order; a tag may repeat, as 448, 447 and 452 do once for each entry
// of the Quote's repeating group.
typedef std::vector<std::pair<int, std::string>> Fields;

// The body fields of the three messages, in wire order after the header.
struct Sample {
    const char *name;
    const char *type;
    Fields body;
};

// Builds the three samples afresh on each call; main keeps one copy, and each registered benchmark
// gets its own Sample by value.
std::vector<Sample> samples()
{
    std::vector<Sample> v;
    v.push_back({"Logon", "A", {{98, "0"}, {108, "30"}, {141, "Y"}}});
    v.push_back({"Quote",
                 "S",
                 {{117, "Q20260310-000123"},
                  {131, "REQ77"},
                  {55, "FRA3X6"},
                  {167, "FRA"},
                  {453, "2"},
                  {448, "DLR0001"},
                  {447, "D"},
                  {452, "1"},
                  {448, "BRK0042"},
                  {447, "D"},
                  {452, "3"},
                  {132, "1.2500"},
                  {133, "1.2700"},
                  {134, "50000000"},
                  {135, "50000000"},
                  {60, "20260310-01:30:05"},
                  {64, "20260312"}}});
    Fields big = {{11, "ORD-000001"}, {55, "IRS5Y"}, {54, "1"}, {38, "100000000"}, {44, "1.875"}};
    // The 1380-character free-text value makes Big1500 the large case; main prints the packed size
    // it really gets.
    big.push_back({58, std::string(1380, 'n')});
    big.push_back({60, "20260310-01:30:05"});
    v.push_back({"Big1500", "U1", big});
    return v;
}

// Zeroes the whole session first, so unset fields start at zero and the copied IDs end in zero
// bytes; the version, IDs and sequence number match the header packQuickfix writes, so both codecs
// pack comparable headers.
void setSession(fixs_t *s)
{
    memset(s, 0, sizeof *s);
    s->fixVer = 43;
    strcpy(s->senderID, "KORZ01");
    strcpy(s->targetID, "GW01");
    s->Seq = 1234;
}

// Allocates, fills and frees a message on every call, so the pack benchmark times all three;
// returns FixPackMsg's count, which main takes as success only when it is above zero and the
// checksum checks.
int packOurs(fixs_t *s, const Sample &x, char *buf, int size)
{
    fixmsg_t m;
    FixAllocMsg(&m);
    FixHdrSet(&m, 35, (int)strlen(x.type), x.type);
    for (const auto &f : x.body)
        FixBdyAdd(&m, f.first, (int)f.second.size(), f.second.data());
    int n = FixPackMsg(s, &m, size, buf);
    FixFreeMsg(&m);
    return n;
}

// Rebuilds the Quote's repeating group for QuickFIX: the 453 count is skipped, each 448 adds any
// open entry and opens a new one, 447 and 452 join the open entry, and any other tag adds the open
// entry first. For the Quote, DLR0001 opens an entry that takes its 447 and 452, BRK0042 adds it
// and opens the second, and 132 adds the second before it goes on the message.
std::string packQuickfix(const Sample &x)
{
    FIX::Message m;
    FIX::Header &h = m.getHeader();
    h.setField(FIX::BeginString("FIX.4.3"));
    h.setField(FIX::MsgType(x.type));
    h.setField(FIX::SenderCompID("KORZ01"));
    h.setField(FIX::TargetCompID("GW01"));
    h.setField(FIX::MsgSeqNum(1234));
    h.setField(FIX::SendingTime());
    // Field order of a group entry, ended by 0.
    const int order[] = {448, 447, 452, 0};
    FIX::Group *g = nullptr;
    for (const auto &f : x.body) {
        if (f.first == 453) {
            continue;
        } else if (f.first == 448) {
            if (g)
                m.addGroup(*g);
            delete g;
            g = new FIX::Group(453, 448, order);
            g->setField(448, f.second);
        } else if (g && (f.first == 447 || f.first == 452)) {
            g->setField(f.first, f.second);
        } else {
            if (g) {
                m.addGroup(*g);
                delete g;
                g = nullptr;
            }
            m.setField(f.first, f.second);
        }
    }
    // A body that ends inside the group still adds its last entry.
    if (g) {
        m.addGroup(*g);
        delete g;
    }
    return m.toString();
}

// Every field read, value included, as the record conversion does.
int parseOurs(const std::string &wire)
{
    // Reads fields through FixMsgGet until it returns zero or less; summing each tag with the
    // first byte of its value keeps the reads from being optimized away, and sumMap does the same
    // work on the QuickFIX side.
    fixmsg_t m;
    FixAllocMsg(&m);
    FixParseMsg(&m, "(95,96)", (int)wire.size(), wire.data());
    char buf[2048];
    int tag, bin, n, sum = 0;
    while ((n = FixMsgGet(&m, &tag, sizeof buf, buf, &bin)) > 0)
        sum += tag + buf[0];
    FixFreeMsg(&m);
    return sum;
}

// Walks a field map and, recursively, every entry of every group in it, so group fields are read
// as well as the plain ones.
int sumMap(const FIX::FieldMap &map)
{
    int sum = 0;
    for (FIX::FieldMap::const_iterator i = map.begin(); i != map.end(); ++i)
        sum += i->getTag() + i->getString()[0];
    for (FIX::FieldMap::g_const_iterator g = map.g_begin(); g != map.g_end(); ++g)
        for (const FIX::FieldMap *sub : g->second)
            sum += sumMap(*sub);
    return sum;
}

int parseQuickfix(const std::string &wire)
{
    // The false turns off validation against a data dictionary.
    FIX::Message m(wire, false);
    // Header, body and trailer are separate field maps, so all three are summed to read every
    // field.
    return sumMap(m.getHeader()) + sumMap(m) + sumMap(m.getTrailer());
}

void BM_PackOurs(benchmark::State &st, Sample x)
{
    fixs_t s;
    setSession(&s);
    // Holds the packed message; main uses the same size, and its check has already shown that each
    // sample packs into it.
    char buf[4096];
    for (auto _ : st)
        benchmark::DoNotOptimize(packOurs(&s, x, buf, sizeof buf));
}

void BM_PackQuickfix(benchmark::State &st, Sample x)
{
    for (auto _ : st)
        benchmark::DoNotOptimize(packQuickfix(x));
}

// wire is what our codec packed in main, so both parsers read the same bytes.
void BM_ParseOurs(benchmark::State &st, std::string wire)
{
    for (auto _ : st)
        benchmark::DoNotOptimize(parseOurs(wire));
}

void BM_ParseQuickfix(benchmark::State &st, std::string wire)
{
    for (auto _ : st)
        benchmark::DoNotOptimize(parseQuickfix(wire));
}

} // namespace

int main(int argc, char **argv)
{
    fixs_t s;
    setSession(&s);
    std::vector<Sample> all = samples();
    for (const Sample &x : all) {
        char buf[4096];
        int n = packOurs(&s, x, buf, sizeof buf);
        // A sample that does not pack with a good checksum is reported and gets no benchmarks.
        const bool packs = korzbench::holds(n > 0 && fixCheckSumOk(buf, n));
        printf("%s: %d bytes, packed with its checksum (check: %s)\n", x.name, n,
               korzbench::checkWord(packs));
        if (!packs)
            continue;
        std::string wire(buf, n);
        std::string base = x.name;
        // Names such as Parse/ours/Quote are built again for the ratio lines below, so both places
        // must build them the same way.
        korzbench::registered(
            benchmark::RegisterBenchmark(("Parse/ours/" + base).c_str(), BM_ParseOurs, wire));
        korzbench::registered(benchmark::RegisterBenchmark(("Parse/quickfix/" + base).c_str(),
                                                           BM_ParseQuickfix, wire));
        korzbench::registered(
            benchmark::RegisterBenchmark(("Pack/ours/" + base).c_str(), BM_PackOurs, x));
        korzbench::registered(
            benchmark::RegisterBenchmark(("Pack/quickfix/" + base).c_str(), BM_PackQuickfix, x));
    }
    // The load is sampled before any benchmark runs and printed with the ratios.
    const std::string load = korzbench::machineLoad();
    std::vector<char *> args;
    korzbench::initialize(argc, argv, args);
    korzbench::RepetitionTimes rep;
    if (!korzbench::runBenchmarks(&rep))
        return korzbench::verdictStatus();
    printf("\nratio QuickFIX time / our time, CPU time of the fastest and of the median of the "
           "repetitions; at the start %s\n",
           load.c_str());
    for (const Sample &x : all)
        for (const char *op : {"Parse", "Pack"}) {
            const std::string b = x.name;
            korzbench::ratioLine(rep, std::string(op) + " " + b + " (goal 2)",
                                 {std::string(op) + "/ours/" + b},
                                 {std::string(op) + "/quickfix/" + b}, 2.0);
        }
    benchmark::Shutdown();
    return korzbench::verdictStatus();
}
