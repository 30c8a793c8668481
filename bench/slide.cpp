// A resend of the last few messages from the day's journal, over journals of
// growing size: the time of one resend should not grow with the journal.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <string>

#include "FixFrame.h"
#include "NoonTimeZone.h"
#include "Verdict.h"
#include "fix/fixslide2.h"

namespace
{

// By journal size: whether every resend found its ten records.
std::map<int, bool> g_foundTen;

std::string message(int seq)
{
    return korzbench::fixFrame("35=UQ1\x01"
                               "49=KORZ01\x01"
                               "56=GW01\x01"
                               "34=" +
                               std::to_string(seq) +
                               "\x01"
                               "52=20260310-01:30:05\x01"
                               "80002=1001\x01"
                               "80030=" +
                               std::string(120, 'x') + "\x01");
}

void ResendLastTen(benchmark::State &state)
{
    const int records = (int)state.range(0);
    char dir[] = "/tmp/korz-bench-slide-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    fixs_t f;
    memset(&f, 0, sizeof f);
    snprintf(f.baseDir, sizeof f.baseDir, "%s", dir);
    strcpy(f.SessID, "GW01");
    slInit(&f, &f.slide);
    for (int i = 1; i <= records; ++i) {
        std::string m = message(i);
        slAppend(&f, &f.slide, '<', m.data(), (int)m.size());
    }
    const int first = records - 9;
    slScan_t *scan = new slScan_t;
    bool allTen = true;
    for (auto _ : state) {
        slRewind(&f, &f.slide, first);
        memset(scan, 0, sizeof *scan);
        char *rec = nullptr;
        int found = 0;
        while (slFindSeq(&f, &f.slide, scan, first, &rec) > 0)
            ++found;
        slRestore(&f, &f.slide);
        allTen = allTen && found == 10;
    }
    // Every run of the case (benchmark runs it again to size its count).
    bool &foundTen = g_foundTen.emplace(records, true).first->second;
    foundTen = foundTen && allTen;
    delete scan;
    slClose(&f.slide);
    std::string rm = std::string("rm -rf '") + dir + "'";
    if (system(rm.c_str()) != 0)
        state.SkipWithError("temporary folder left");
}

} // namespace

BENCHMARK(ResendLastTen)->Arg(1000)->Arg(10000)->Arg(korzbench::smokeRun() ? 20000 : 100000);

int main(int argc, char **argv)
{
    // The journal is the local day's.
    korztest::NoonTimeZone noon;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv) || !korzbench::runBenchmarks())
        return korzbench::verdictStatus();
    benchmark::Shutdown();
    printf("\n");
    for (const auto &size : g_foundTen)
        printf("a journal of %d records: every resend found its ten records (check: %s)\n",
               size.first, korzbench::check(size.second));
    return korzbench::verdictStatus();
}
