/*
 * Drives a raw FIX session over a loopback TCP socket for gateway tests. logon opens the socket,
 * sends a logon message and waits for a logon reply. send turns a host record into FIX fields
 * through the shared converter, and next turns incoming application messages back into records,
 * answering test requests along the way. All traffic passes through sendMessage, which takes the
 * next sequence number from seq_, and nextMessage, which collects received bytes in buffer_ until
 * a checksum field closes a message. logon must come first, because it sets fd_ and sender_.
 */
#include "RawFixTerminal.h"

#include "FixTestSupport.h"

#include <arpa/inet.h>
#include <ctime>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace korztest
{

namespace
{

// SOH, the separator between FIX fields.
const char kSoh = '\x01';

// Current UTC time as yyyymmdd-hh:mm:ss, the form put into SendingTime (52), to whole seconds.
std::string utcNow()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H:%M:%S", &tm);
    return buf;
}

// Splits a message into (tag, value) pairs in order. A piece without '=' is dropped, a non-numeric
// tag becomes 0 through atoi, and text after the last SOH still counts as a field.
std::vector<std::pair<int, std::string>> fieldsOf(const std::string &msg)
{
    std::vector<std::pair<int, std::string>> fields;
    size_t at = 0;
    while (at < msg.size()) {
        size_t end = msg.find(kSoh, at);
        if (end == std::string::npos)
            end = msg.size();
        const std::string f = msg.substr(at, end - at);
        const size_t eq = f.find('=');
        if (eq != std::string::npos)
            fields.emplace_back(std::atoi(f.substr(0, eq).c_str()), f.substr(eq + 1));
        // On the last field end+1 passes the size, which ends the loop.
        at = end + 1;
    }
    return fields;
}

} // namespace

RawFixTerminal::~RawFixTerminal()
{
    // fd_ is -1 until logon opens a socket, and stays negative if socket() failed.
    if (fd_ >= 0)
        ::close(fd_);
}

bool RawFixTerminal::logon(int port, const std::string &senderID)
{
    // sender_ must be set before sendMessage, which writes it into tag 49.
    sender_ = senderID;
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        error_ = "cannot connect to port " + std::to_string(port);
        return false;
    }
    // Logon (35=A) with EncryptMethod 0 (98=0) and a 30-second heartbeat interval (108=30).
    if (!sendMessage("A", std::string("98=0") + kSoh + "108=30" + kSoh))
        return false;
    // Skips other messages until one carries 35=A. The SOH on both sides keeps tags such as 135
    // and values such as AB from matching. An empty result from nextMessage (silence or a closed
    // socket) ends the wait.
    for (std::string m = nextMessage(); !m.empty(); m = nextMessage()) {
        if (m.find(std::string(1, kSoh) + "35=A" + kSoh) != std::string::npos)
            return true;
    }
    error_ = "no logon answer";
    return false;
}

bool RawFixTerminal::sendMessage(const std::string &msgType, const std::string &body)
{
    // seq_ is post-incremented, so the first message carries 34=1, and a failed send still uses up
    // its number.
    const std::string text =
        fixFrame("35=" + msgType + kSoh + "49=" + sender_ + kSoh + "56=korzMsgSvr" + kSoh +
                 "34=" + std::to_string(seq_++) + kSoh + "52=" + utcNow() + kSoh + body);
    // MSG_NOSIGNAL stops a closed peer from raising SIGPIPE. A partial write counts as a failure
    // and is not retried.
    if (::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) {
        error_ = "send failed";
        return false;
    }
    return true;
}

bool RawFixTerminal::send(const std::string &record)
{
    std::string msgType;
    std::vector<korzgw::FixField> fields;
    // The converter expects the two-character system identifier, which callers leave out, so "02"
    // is put in front. The fields are then joined as tag=value SOH, in the converter's order.
    if (!converter_.toFix("02" + record, msgType, fields, error_))
        return false;
    std::string body;
    for (const korzgw::FixField &f : fields)
        body += std::to_string(f.tag) + "=" + f.value + kSoh;
    return sendMessage(msgType, body);
}

std::string RawFixTerminal::nextMessage()
{
    for (;;) {
        // A whole message ends with the checksum field.
        size_t cs = buffer_.find(std::string(1, kSoh) + "10=");
        // end stays npos until the SOH after the checksum value has arrived, so a message is never
        // cut inside its last field.
        size_t end = cs == std::string::npos ? cs : buffer_.find(kSoh, cs + 1);
        if (end != std::string::npos) {
            // The message keeps its trailing SOH; any bytes after it stay in buffer_ for the next
            // call.
            std::string m = buffer_.substr(0, end + 1);
            buffer_.erase(0, end + 1);
            return m;
        }
        pollfd p{fd_, POLLIN, 0};
        // Waits at most 5000 ms for each read. A timeout or poll error returns empty and leaves
        // any partial message in buffer_.
        if (::poll(&p, 1, 5000) <= 0)
            return std::string();
        char buf[4096];
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0)
            return std::string();
        buffer_.append(buf, static_cast<size_t>(n));
    }
}

std::string RawFixTerminal::next()
{
    // Session header and trailer tags, dropped so that only application fields reach the
    // converter; 35 is read separately.
    static const std::set<int> header = {8, 9, 35, 34, 49, 52, 56, 43, 97, 122, 10};
    for (std::string m = nextMessage(); !m.empty(); m = nextMessage()) {
        std::string msgType;
        std::vector<korzgw::FixField> body;
        for (const auto &f : fieldsOf(m)) {
            if (f.first == 35)
                msgType = f.second;
            else if (!header.count(f.first))
                body.push_back({f.first, f.second});
        }
        // Test requests are answered so that the session stays up.
        if (msgType == "1") {
            // Each TestReqID (112) is echoed in a heartbeat (35=0).
            for (const auto &f : body) {
                if (f.tag == 112)
                    sendMessage("0", "112=" + f.value + kSoh);
            }
            continue;
        }
        // Only types starting with 'U' are converted records, such as "UL01" in the converter
        // tests. Logon replies, heartbeats and other types are skipped.
        if (msgType.empty() || msgType[0] != 'U')
            continue;
        std::string line;
        // A message that cannot be converted is returned as text rather than skipped, so the test
        // sees it in its comparison.
        if (!converter_.toRecord(msgType, body, line, error_))
            return "unreadable " + msgType + ": " + error_;
        // Drops the two-character system identifier that toRecord puts in front, mirroring send.
        return line.substr(2);
    }
    return std::string();
}

} // namespace korztest
