// What a caller that reads nothing costs: a session on loopback whose gateway
// sends 1.5 kB messages until the session ends at the held bound (64 MB),
// the caller taking none. Peak resident memory of the process (VmHWM) above
// the connected session, beside the bound.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "FixFrame.h"
#include "MachineLoad.h"
#include "NoonTimeZone.h"
#include "Verdict.h"
#include "fix/fixapi.h"
#include "fix/fixengine.h"
#include "fix/fixthread.h"

namespace
{

struct Figures {
    double sentMb = 0, connectedMb = 0, peakMb = 0;
    bool ended = false;
} g_fig;

// '|' stands for SOH.
std::string frame(std::string body)
{
    for (char &c : body)
        if (c == '|')
            c = '\x01';
    return korzbench::fixFrame(body);
}

std::string utcNow()
{
    time_t t = time(nullptr);
    struct tm g;
    gmtime_r(&t, &g);
    char b[32];
    strftime(b, sizeof b, "%Y%m%d-%H:%M:%S", &g);
    return b;
}

// A line of this process's /proc status in MB ("VmHWM", "VmRSS").
double statusMb(const char *key)
{
    const long kb = korzbench::statusKb(getpid(), key);
    return kb < 0 ? -1 : double(kb) / 1024.0;
}

// Answers the Logon, then sends until the session stops reading or 200 MB
// went out.
void gateway(int lsn, std::atomic<long long> *sent)
{
    int c = accept(lsn, nullptr, nullptr);
    if (c < 0)
        return;
    char buf[4096];
    std::string in;
    while (in.find("\x01"
                   "10=") == std::string::npos ||
           in.back() != '\x01') {
        ssize_t n = recv(c, buf, sizeof buf, 0);
        if (n <= 0) {
            close(c);
            return;
        }
        in.append(buf, (size_t)n);
    }
    int seq = 1;
    std::string logon = frame("35=A|49=GW01|56=KORZ01|34=" + std::to_string(seq++) +
                              "|52=" + utcNow() + "|98=0|108=30|");
    send(c, logon.data(), logon.size(), MSG_NOSIGNAL);
    const std::string pad(1500, 'p');
    while (*sent < (200LL << 20)) {
        std::string m =
            frame("35=U02|49=GW01|56=KORZ01|34=" + std::to_string(seq) + "|52=" + utcNow() +
                  "|80002=" + std::to_string(seq) + "|80003=" + pad + "|");
        ++seq;
        if (send(c, m.data(), m.size(), MSG_NOSIGNAL) != (ssize_t)m.size())
            break;
        *sent += (long long)m.size();
    }
    while (recv(c, buf, sizeof buf, 0) > 0) {
    }
    close(c);
}

void CallerReadsNothing(benchmark::State &state)
{
    for (auto _ : state) {
        int lsn = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        struct sockaddr_in a;
        memset(&a, 0, sizeof a);
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t alen = sizeof a;
        if (bind(lsn, (struct sockaddr *)&a, sizeof a) != 0 || listen(lsn, 1) != 0 ||
            getsockname(lsn, (struct sockaddr *)&a, &alen) != 0) {
            state.SkipWithError("no loopback port");
            break;
        }
        std::atomic<long long> sent{0};
        std::thread gw(gateway, lsn, &sent);
        const char *tmp = getenv("TMPDIR");
        std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/korzheldXXXXXX";
        if (!mkdtemp(&dir[0])) {
            state.SkipWithError("no temporary folder");
            break;
        }
        // Only the administrative messages are logged: the burst's lines
        // would fill the log and standard output.
        FILE *ini = fopen((dir + "/GW01.ini").c_str(), "w");
        if (ini) {
            fputs("[CLIENT]\r\nLogSendAPMsg=N\r\n", ini);
            fclose(ini);
        }
        fixs_t *s = (fixs_t *)calloc(1, sizeof(fixs_t));
        int rc = FixInitClient("KORZ01", "GW01", dir.c_str(), 43, nullptr, s);
        if (rc == 0)
            rc = FixConnect(s, "127.0.0.1", ntohs(a.sin_port), 30);
        if (rc != 0) {
            shutdown(lsn, SHUT_RDWR);
            gw.join();
            state.SkipWithError("the session did not open");
            break;
        }
        g_fig.connectedMb = statusMb("VmRSS");
        // The caller takes nothing: the session ends at the bound.
        for (int i = 0;
             i < 60000 && __atomic_load_n(&s->state, __ATOMIC_ACQUIRE) != FIX_ST_UNCONNECTED; ++i)
            usleep(1000);
        g_fig.ended = __atomic_load_n(&s->state, __ATOMIC_ACQUIRE) == FIX_ST_UNCONNECTED;
        g_fig.peakMb = statusMb("VmHWM");
        FixDisconnect(s);
        free(s);
        close(lsn);
        gw.join();
        g_fig.sentMb = (double)sent / 1048576.0;
        std::string rm = "rm -rf '" + dir + "'";
        if (system(rm.c_str()) != 0)
            fprintf(stderr, "could not remove %s\n", dir.c_str());
    }
}

} // namespace

BENCHMARK(CallerReadsNothing)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The library opens no session near local midnight.
    korztest::NoonTimeZone noon;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv) || !korzbench::runBenchmarks())
        return korzbench::verdictStatus();
    const double boundMb = (double)fixCallerHeldMax() / 1048576.0;
    const double above = g_fig.peakMb - g_fig.connectedMb;
    printf("\nthe gateway sent %.1f MB, the session %s at the bound of %.0f MB (check: %s)\n",
           g_fig.sentMb, g_fig.ended ? "ended" : "did NOT end", boundMb,
           korzbench::check(g_fig.ended));
    printf("  peak resident memory %.1f MB, %.1f MB above the connected session (%.1f MB): "
           "%.2fx the bound (goal 1.10x: %s)\n",
           g_fig.peakMb, above, g_fig.connectedMb, above / boundMb,
           korzbench::goal(above <= boundMb * 1.10));
    return korzbench::verdictStatus();
}
