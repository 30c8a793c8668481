// korzgw-ctl: sends commands to a running korzgw's control socket and prints
// its answers.
#include "control/ControlClient.h"
#include "stores/NumberText.h"

#include <iostream>
#include <string>
#include <vector>

namespace
{

const char *const kUsage =
    "usage: korzgw-ctl [--host ADDR] PORT [COMMAND...]\n"
    "  Sends COMMAND (its words joined by blanks) to korzgw's control socket on\n"
    "  ADDR (default 127.0.0.1) and PORT and prints the answer; without COMMAND,\n"
    "  sends each line of standard input. Exit status: 0 every answer OK, 1 an\n"
    "  answer ERR, 2 no korzgw there or a bad command line.\n"
    "korzgw-ctl PORT help prints korzgw's commands with their usages.\n";

// Sets port only when readNumber accepts the text with the bounds 1 and 65535; otherwise port
// keeps its value and main reports a bad port.
bool portNumber(const std::string &s, int &port)
{
    long long n = 0;
    if (!korzgw::readNumber(s, 0, 1, 65535, n))
        return false;
    port = int(n);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string host = "127.0.0.1";
    size_t i = 0;
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    // --host takes the next word as the address only when one follows; a lone "--host" is then
    // read as the port and refused as a bad one.
    if (args.size() >= 2 && args[0] == "--host") {
        host = args[1];
        i = 2;
    }
    int port = 0;
    if (i >= args.size() || !portNumber(args[i], port)) {
        std::cerr << "korzgw-ctl: " << (i < args.size() ? "bad port: " + args[i] : "no port")
                  << "\n"
                  << kUsage;
        return 2;
    }
    std::string command;
    // The words after the port are joined by single blanks, so "korzgw-ctl 9000 reset 3" sends the
    // line "reset 3".
    for (size_t k = i + 1; k < args.size(); ++k)
        command += (command.empty() ? "" : " ") + args[k];

    korzgw::ControlClient control;
    std::string error;
    if (!control.connect(host, port, error)) {
        std::cerr << "korzgw-ctl: " << error << "\n";
        return 2;
    }
    // status turns 1 at the first answer not starting with OK and stays 1 after that; a failed
    // exchange makes main return 2 at once, whatever status holds.
    int status = 0;
    // One command; 2 ends everything.
    const auto send = [&](const std::string &line) {
        std::string answer;
        if (!control.command(line, answer, error)) {
            std::cerr << "korzgw-ctl: " << error << "\n";
            return false;
        }
        std::cout << answer << std::endl;
        if (answer.compare(0, 2, "OK") != 0)
            status = 1;
        return true;
    };
    // A command given on the command line is sent alone, and standard input is then not read.
    if (!command.empty())
        return send(command) ? status : 2;
    std::string line;
    while (std::getline(std::cin, line)) {
        // A trailing carriage return is dropped so CRLF input sends the same command; lines of
        // only blanks and tabs are skipped unsent.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        if (!send(line))
            return 2;
    }
    return status;
}
