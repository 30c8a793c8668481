/*
 * Runs one control line and returns its one-line answer. execute strips the line end, takes the
 * first word as the command, and checks the word count against that command's usage string; a
 * count outside the allowed range answers with ControlVerbs::refusalOf and runs nothing. run then
 * tries korzgw's own commands, then each registered ControlVerbs, then nextday, buffered and stop.
 * A word none of them knows gets a list of all command words. Commands that make messages hand
 * them to deliver_ all at once, and a failed delivery answers "ERR not sent".
 */
#include "control/ControlCommands.h"

#include "exchange/UserAdmin.h"
#include "stores/NumberText.h"
#include "transport/FileServer.h"
#include "transport/FixMessageServer.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace korzgw
{

namespace
{

bool isCode(const std::string &s)
{
    // Exactly four decimal digits: "0042" passes, "42" does not.
    return s.size() == 4 && s.find_first_not_of("0123456789") == std::string::npos;
}

bool isFileCode(const std::string &s)
{
    // One to eight ASCII letters or digits.
    return !s.empty() && s.size() <= 8 &&
           s.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") ==
               std::string::npos;
}

// korzgw's own commands and their usages, before and after those the parts
// of the exchange bring.
const char *const kFirstCommands[] = {
    "help",
    "push USER RECORD...",
    ("burst USER COUNT RECORD (1 to 100000 copies of a record of 12 bytes or more, without "
     "blanks)"),
    "fail FUNCODE ERRCODE (four digits each)",
    "notice FUNCODE ERRCODE [USER]",
    "hold FILECODE",
    "release FILECODE",
    "waiting",
    "users",
    "reset [TERMINAL]",
    "drop TERMINAL",
};
const char *const kLastCommands[] = {"nextday", "buffered", "stop"};

std::string verbOf(const std::string &usage)
{
    // The verb is the usage up to its first blank: "push USER RECORD..." gives "push". A usage
    // with no blank is its own verb.
    return usage.substr(0, usage.find(' '));
}

} // namespace

std::vector<std::string> ControlCommands::commands() const
{
    std::vector<std::string> all;
    for (const char *usage : kFirstCommands)
        all.push_back(verbOf(usage));
    for (const ControlVerbs *verbs : verbs_)
        for (const std::string &verb : verbs->verbs())
            all.push_back(verb);
    for (const char *usage : kLastCommands)
        all.push_back(verbOf(usage));
    return all;
}

std::string ControlCommands::usage(const std::string &command) const
{
    for (const char *usage : kFirstCommands)
        if (verbOf(usage) == command)
            return usage;
    for (const char *usage : kLastCommands)
        if (verbOf(usage) == command)
            return usage;
    // An empty result means the word is unknown, and execute then skips the count check.
    for (const ControlVerbs *verbs : verbs_)
        if (verbs->owns(command))
            return verbs->usage(command);
    return std::string();
}

std::string ControlCommands::execute(const std::string &input)
{
    std::string line = input;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    std::istringstream in(line);
    std::string command;
    in >> command;
    // A word the command does not take may be a typing slip or another
    // command run together with it, and a word it needs left out leaves
    // nothing to act on: nothing runs, the usage is the answer.
    const std::string use = usage(command);
    if (!use.empty()) {
        const size_t most = ControlVerbs::mostWords(use), fewest = ControlVerbs::fewestWords(use);
        // Words are counted as far as the answer needs them.
        const size_t enough = most == ControlVerbs::kAnyWords ? fewest : most + 1;
        std::istringstream words(line);
        std::string word;
        words >> word;
        size_t count = 0;
        while (count < enough && words >> word)
            ++count;
        if (count < fewest || (most != ControlVerbs::kAnyWords && count > most))
            return ControlVerbs::refusalOf(use);
    }
    // in has already read the command word, so run reads the arguments that follow it.
    return run(command, line, in);
}

std::string ControlCommands::run(const std::string &command, const std::string &line,
                                 std::istringstream &in)
{
    if (command == "help") {
        std::string answer = "OK";
        for (const std::string &each : commands())
            answer += (answer.size() == 2 ? " " : "; ") + usage(each);
        return answer;
    }
    if (command == "push") {
        std::string user;
        in >> user;
        // The record is the rest of the line after one blank: it may hold blanks.
        size_t at = line.find(user, line.find("push") + 4) + user.size();
        std::string record = at < line.size() ? line.substr(at + 1) : std::string();
        if (user.empty() || record.size() < 4)
            return ControlVerbs::refusalOf(usage(command));
        // The messages are gathered first and delivered together after the push succeeds.
        std::vector<Envelope> out;
        if (!logic_.push(user, record, out))
            return "ERR " + user + " is not logged in";
        return deliver_(out) ? "OK" : "ERR not sent";
    }
    if (command == "burst") {
        // As fast as korzgw can: COUNT copies of RECORD, its window key
        // (bytes 5-12) numbered from 00000001, so a receiver sees the order.
        std::string user, countText, record;
        in >> user >> countText >> record;
        long long count = 0;
        if (user.empty() || !readNumber(countText, 0, 1, 100000, count) || record.size() < 12)
            return ControlVerbs::refusalOf(usage(command));
        std::vector<Envelope> out;
        // i is at most 100000, so "%08d" writes eight digits plus the terminator into the 12-byte
        // key. Bytes 0-3 and from 12 on come from the record, and bytes 4-11 become the count:
        // copy 7 gets "00000007".
        for (int i = 1; i <= int(count); ++i) {
            char key[12];
            std::snprintf(key, sizeof key, "%08d", i);
            // When a push fails partway, the copies gathered so far are dropped, not delivered.
            if (!logic_.push(user, record.substr(0, 4) + key + record.substr(12), out))
                return "ERR " + user + " is not logged in";
        }
        return deliver_(out) ? "OK " + std::to_string(count) : "ERR not sent";
    }
    if (command == "fail") {
        std::string funCode, errorCode;
        in >> funCode >> errorCode;
        if (!isCode(funCode) || !isCode(errorCode))
            return ControlVerbs::refusalOf(usage(command));
        // Only recorded in logic_; no message goes out now.
        logic_.failNext(funCode, errorCode);
        return "OK";
    }
    if (command == "notice") {
        std::string funCode, errorCode, user;
        in >> funCode >> errorCode >> user;
        if (!isCode(funCode) || !isCode(errorCode))
            return ControlVerbs::refusalOf(usage(command));
        std::vector<Envelope> out = logic_.notice(funCode, errorCode, user);
        // With a user named, no messages means that user is not logged in. With none named, the
        // answer gives the count, which may be "OK 0".
        if (!user.empty() && out.empty())
            return "ERR " + user + " is not logged in";
        return deliver_(out) ? "OK " + std::to_string(out.size()) : "ERR not sent";
    }
    if (command == "hold" || command == "release") {
        std::string code;
        in >> code;
        if (!isFileCode(code))
            return ControlVerbs::refusalOf(usage(command));
        // files_ may be null; hold, release and waiting then answer with an error.
        if (!files_)
            return "ERR no file server";
        if (command == "hold") {
            files_->hold(code);
            return "OK";
        }
        return "OK " + std::to_string(files_->release(code));
    }
    if (command == "waiting") {
        if (!files_)
            return "ERR no file server";
        return "OK " + std::to_string(files_->waiting());
    }
    if (command == "users") {
        std::string answer = "OK";
        for (const auto &login : logic_.loggedIn())
            answer += " " + login.first + "=" + login.second;
        return answer;
    }
    if (command == "reset" || command == "drop") {
        std::string terminal;
        in >> terminal;
        // reset may run with no terminal, and the empty word is passed on to resetStore; drop
        // needs one.
        if (command == "drop" && terminal.empty())
            return ControlVerbs::refusalOf(usage(command));
        if (!server_)
            return "ERR no message server";
        if (command == "drop")
            return server_->dropNext(terminal) ? "OK" : "ERR unknown terminal " + terminal;
        const int emptied = server_->resetStore(terminal);
        // A negative result from resetStore means the terminal is unknown; otherwise the answer
        // gives the count it returns.
        return emptied < 0 ? "ERR unknown terminal " + terminal : "OK " + std::to_string(emptied);
    }
    // Desk verbs are reached only after korzgw's own commands, and they get deliver_ to send their
    // messages.
    for (ControlVerbs *verbs : verbs_)
        if (verbs->owns(command))
            return verbs->run(command, in, deliver_);
    if (command == "nextday") {
        if (!users_)
            return "ERR no user table";
        std::vector<Envelope> out;
        std::string error;
        // A negative result carries error's text; otherwise it gives the count that is answered.
        const int changed = users_->nextDay(out, error);
        if (changed < 0)
            return "ERR " + error;
        return deliver_(out) ? "OK " + std::to_string(changed) : "ERR not sent";
    }
    if (command == "buffered") {
        std::string answer = "OK";
        // Each port's count is taken when the answer is built, in the map's key order.
        for (const auto &port : ports_)
            answer += " " + port.first + "=" + std::to_string(port.second());
        return answer;
    }
    if (command == "stop") {
        // Setting the flag is all this command does here; its OK goes back like any other answer.
        stop_ = true;
        return "OK";
    }
    // Lists every command word, korzgw's own and the desks', in help's order.
    std::string known;
    for (const std::string &each : commands())
        known += (known.empty() ? "" : ", ") + each;
    return "ERR unknown command; commands: " + known;
}

} // namespace korzgw
