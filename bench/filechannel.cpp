// A file of 1 MB (KORZ_BENCH_FILE_KB, 1024) from korzgw's file server to the
// client over loopback, beside a plain TCP copy of the same bytes. korzgw on
// free loopback ports serves the file from its sample data; dealer1 is logged
// in on the library's message channel (the file server serves a terminal
// whose message session is logged on). Taken in turn, KORZ_BENCH_ROUNDS (9)
// times each, and the medians compared:
//   - a plain TCP copy: a loopback server writes the bytes on a one-byte
//     request, the client reads them (64 kB reads) into a file;
//   - the library's exports alone: F11, then fileCliRecv as fast as it
//     answers up to the last F13, F14, the bytes in memory;
//   - the client's transfer thread (TFixFileThread over the library, as the
//     client runs it): the download request to its result, the file saved.
// The goal: the client's transfer thread within 3 x the plain copy.
//
//   build/bin/bench_filechannel
// The folders go to the temporary folder (TMPDIR, default /tmp).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BenchSettings.h"
#include "GatewayProcess.h"
#include "LibraryChannels.h"
#include "MachineLoad.h"
#include "Verdict.h"
#include "core/session/FileTransferProtocol.h"
#include "core/session/LibraryFileConnection.h"
#include "core/session/TFixFileThread.h"

namespace
{

using Clock = std::chrono::steady_clock;

using korzbench::envInt;

const size_t kFileBytes = size_t(envInt("KORZ_BENCH_FILE_KB", 1024, 64)) * 1024;
const int kRounds = envInt("KORZ_BENCH_ROUNDS", 9, 3);
const char *const kFileCode = "900";

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

using korzbench::median;

// Lines of a day's deal file: text, as the deal query downloads it.
std::string fileBytes()
{
    std::string bytes;
    char line[160];
    for (int n = 1; bytes.size() < kFileBytes; ++n) {
        snprintf(line, sizeof line,
                 "%05d,0001,dealer1 ,0002,dealer2 ,A140101,20260310,1.7500,%08d,B,093015\r\n",
                 n % 100000, n);
        bytes += line;
    }
    bytes.resize(kFileBytes);
    return bytes;
}

bool writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The reference: one loopback connection, the bytes written whole on each
// one-byte request and read by the client into a file.
class PlainCopy
{
  public:
    explicit PlainCopy(const std::string &bytes) : bytes_(bytes) {}
    ~PlainCopy()
    {
        if (client_ >= 0)
            close(client_);
        if (server_.joinable())
            server_.join();
    }

    bool start()
    {
        int lsn = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (lsn < 0 || bind(lsn, (sockaddr *)&a, sizeof a) != 0 || listen(lsn, 1) != 0 ||
            getsockname(lsn, (sockaddr *)&a, &len) != 0)
            return false;
        server_ = std::thread([this, lsn] {
            int c = accept(lsn, nullptr, nullptr);
            close(lsn);
            char req;
            while (c >= 0 && recv(c, &req, 1, MSG_WAITALL) == 1) {
                size_t at = 0;
                while (at < bytes_.size()) {
                    ssize_t n = send(c, bytes_.data() + at, bytes_.size() - at, MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    at += size_t(n);
                }
            }
            if (c >= 0)
                close(c);
        });
        client_ = socket(AF_INET, SOCK_STREAM, 0);
        return client_ >= 0 && connect(client_, (sockaddr *)&a, sizeof a) == 0;
    }

    // ms from the request to the file written, or -1.
    double once(const std::string &path)
    {
        std::vector<char> buf(64 * 1024);
        const Clock::time_point t = Clock::now();
        FILE *out = fopen(path.c_str(), "wb");
        if (!out || send(client_, "?", 1, 0) != 1) {
            if (out)
                fclose(out);
            return -1;
        }
        size_t got = 0;
        while (got < bytes_.size()) {
            ssize_t n = recv(client_, buf.data(), buf.size(), 0);
            if (n <= 0)
                break;
            fwrite(buf.data(), 1, size_t(n), out);
            got += size_t(n);
        }
        const bool ok = fclose(out) == 0 && got == bytes_.size();
        return ok ? msSince(t) : -1;
    }

  private:
    const std::string &bytes_;
    std::thread server_;
    int client_ = -1;
};

// The library's exports alone, fileCliRecv asked again as soon as it
// answers: F11, F12, the F13 chunks into memory up to the empty one, F14.
// Also when korzgw's first answer came (ms into the transfer), and whether
// the bytes were the file's.
double libraryOnce(fileCliHdl *h, const std::string &expected, double *firstAnswerMs, bool *same)
{
    // Kept from round to round, as the transfer thread keeps its buffer: the
    // first touch of fresh memory (a page fault a page) is not the channel's.
    static std::string bytes;
    const std::string head = std::string("02") + "0111" + "userdefi" + "101500" + "0000";
    const std::string f11 = head + kFileCode + " ";
    const std::string f14 = std::string("02") + "0114" + "userdefi" + "101500" + "0000";
    std::vector<char> buf(2048);
    bytes.clear();
    bytes.reserve(expected.size());
    const Clock::time_point t = Clock::now();
    if (fileCliSend(h, "F11", int(f11.size()), f11.data()) != 0)
        return -1;
    bool answered = false;
    for (;;) {
        const int n = fileCliRecv(h, int(buf.size()), buf.data());
        if (n == 0)
            continue;
        if (n < 24 || std::string(buf.data() + 20, 4) != "0000")
            return -1;
        const std::string fn(buf.data() + 2, 4);
        if (!answered) {
            answered = true;
            *firstAnswerMs = msSince(t);
        }
        if (fn == "0112")
            continue;
        if (fn != "0113" || n < 32)
            return -1;
        const int len = atoi(std::string(buf.data() + 24, 8).c_str());
        if (len == 0)
            break;
        bytes.append(buf.data() + 32, size_t(std::min(len, n - 32)));
    }
    if (fileCliSend(h, "F14", int(f14.size()), f14.data()) != 0)
        return -1;
    *same = bytes == expected;
    return msSince(t);
}

// The client's transfer thread: the request to its result.
class ClientTransfer
{
  public:
    bool start(const std::string &dir, int port)
    {
        korz::FileConnectSettings s;
        s.SenderID = "KORZT013";
        s.TargetID = "korzFileSvr";
        s.BasePath = dir;
        s.Host = "127.0.0.1";
        s.Port = port;
        s.Heartbeat = 6;
        s.Profile = korztest::sampleProfile();
        std::shared_ptr<korz::FileConnection> c = korz::libraryFileConnector(s);
        if (!c)
            return false;
        thread_ = std::make_shared<korz::TFixFileThread>(c, "02", [this] {
            std::lock_guard<std::mutex> g(mu_);
            ++results_;
            cv_.notify_all();
        });
        connection_ = c;
        thread_->start();
        return true;
    }
    ~ClientTransfer()
    {
        if (thread_)
            thread_->stop();
        if (connection_)
            connection_->disconnect();
    }

    double once(const std::string &path)
    {
        int before;
        {
            std::lock_guard<std::mutex> g(mu_);
            before = results_;
        }
        const Clock::time_point t = Clock::now();
        thread_->addRequest(korz::makeDownloadRequest("00000001", kFileCode, path, ' '));
        {
            std::unique_lock<std::mutex> l(mu_);
            if (!cv_.wait_for(l, std::chrono::seconds(60), [&] { return results_ > before; }))
                return -1;
        }
        const double ms = msSince(t);
        std::string line;
        if (!thread_->popResult(line) || korz::parseFileResult(line).Status != "0000")
            return -1;
        return ms;
    }

  private:
    std::shared_ptr<korz::TFixFileThread> thread_;
    std::shared_ptr<korz::FileConnection> connection_;
    std::mutex mu_;
    std::condition_variable cv_;
    int results_ = 0;
};

struct Figures {
    std::vector<double> copy, library, client, firstAnswer;
    // The rounds whose downloads, the library's and the transfer thread's,
    // both brought the file's bytes.
    int sameBytes = 0;
    std::string load, error;
} g_fig;

void FileDownload(benchmark::State &state)
{
    korztest::LibraryClock clock;
    const char *tmp = getenv("TMPDIR");
    char tmpl[512];
    snprintf(tmpl, sizeof tmpl, "%s/korz-filechannel-XXXXXX", tmp && *tmp ? tmp : "/tmp");
    const std::string dir = mkdtemp(tmpl);
    const std::string bytes = fileBytes();
    const std::string data = dir + "/data";
    g_fig.load = korzbench::machineLoad();
    if (system(("cp -r '" KORZ_SOURCE_DIR "/data' '" + data + "' && mkdir -p '" + data +
                "/gateway/files'")
                   .c_str()) != 0 ||
        !writeFile(data + "/gateway/files/" + kFileCode, bytes)) {
        g_fig.error = "no data folder";
        state.SkipWithError(g_fig.error.c_str());
        return;
    }
    {
        korztest::GatewayProcess gw;
        korztest::MsgTerminal msg;
        korztest::FileTerminal file;
        PlainCopy copy(bytes);
        ClientTransfer client;
        double first = 0;
        bool same = false;
        if (!gw.start({"--data", data, "--store", dir + "/store", "--log", dir + "/korzgw.log"}))
            g_fig.error = "korzgw did not start: " + gw.error();
        else if (msg.open("KORZT011", dir + "/KORZT011", gw.port()) != 0 ||
                 msg.logIn("dealer1", "pass1111", "0001") != "0202 0000, 0202 1000")
            g_fig.error = "dealer1 did not log in";
        else if (!file.open("KORZT013", dir + "/KORZT013", gw.filePort()) ||
                 !client.start(dir + "/KORZT013", gw.filePort()))
            g_fig.error = "no file channel";
        else if (!copy.start())
            g_fig.error = "no loopback connection for the copy";
        // One of each first: caches, the file server's first file.
        else if (copy.once(dir + "/copy") < 0)
            g_fig.error = "the first copy failed";
        else if (libraryOnce(file.h, bytes, &first, &same) < 0)
            g_fig.error = "the library's first download failed";
        else if (client.once(dir + "/client") < 0)
            g_fig.error = "the transfer thread's first download failed";
        for (auto _ : state) {
            for (int r = 0; r < kRounds && g_fig.error.empty(); ++r) {
                const double c = copy.once(dir + "/copy");
                const double l = libraryOnce(file.h, bytes, &first, &same);
                g_fig.firstAnswer.push_back(first);
                const double t = client.once(dir + "/client");
                if (c < 0 || l < 0 || t < 0) {
                    g_fig.error = "a transfer failed";
                    break;
                }
                g_fig.sameBytes += same && readFile(dir + "/client") == bytes;
                g_fig.copy.push_back(c);
                g_fig.library.push_back(l);
                g_fig.client.push_back(t);
            }
        }
        if (!g_fig.error.empty())
            state.SkipWithError(g_fig.error.c_str());
        msg.close();
        gw.stop();
    }
    system(("rm -rf '" + dir + "'").c_str());
}

} // namespace

BENCHMARK(FileDownload)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv) || !korzbench::runBenchmarks())
        return korzbench::verdictStatus();
    const Figures &f = g_fig;
    const double copy = median(f.copy), library = median(f.library), client = median(f.client);
    printf("\na file of %zu kB from korzgw over loopback, the median of %d rounds taken in turn; "
           "%s:\n",
           kFileBytes / 1024, kRounds, f.load.c_str());
    printf("  a plain TCP copy of the same bytes into a file: %.2f ms\n", copy);
    printf("  the library's exports alone (F11 to F14, in memory): %.2f ms (%.2fx the copy), "
           "korzgw's first answer after %.2f ms\n",
           library, library / copy, median(f.firstAnswer));
    printf("  the client's transfer thread (request to result, the file saved): %.2f ms; "
           "goal 3 x the copy = %.2f ms: %.2fx, %s\n",
           client, 3 * copy, client / copy, korzbench::goal(client <= 3 * copy));
    printf("  %d of %zu rounds' downloads, the library's and the transfer thread's, brought the "
           "file's bytes (check: %s)\n",
           f.sameBytes, f.copy.size(),
           korzbench::check(!f.copy.empty() && f.sameBytes == int(f.copy.size())));
    return korzbench::verdictStatus();
}
