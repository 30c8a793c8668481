/*
 * Turns korzgw's argument list into GatewayOptions fields and builds the usage text that describes
 * them. parse walks the arguments in order. The two flags take no value, and every other option
 * takes the next argument as its value. A later option overwrites an earlier one. Each desk that
 * has inquiries gets its own scripted-counterparty option, spelled from the desk's control prefix.
 * scriptedDesk matches that option in parse, and scriptedUsage lists it in the usage text, so both
 * read the same desk table and stay in step.
 */
#include "app/GatewayOptions.h"

#include "exchange/markets/Desks.h"
#include "stores/NumberText.h"

#include <algorithm>

namespace korzgw
{

namespace
{

// Succeeds only when readNumber finds s within low..65535. On failure value is left untouched, so
// the field keeps its default.
bool portNumber(const std::string &s, int low, int &value)
{
    long long n = 0;
    if (!readNumber(s, 0, low, 65535, n))
        return false;
    value = int(n);
    return true;
}

// The option of a desk's scripted counterparty ("--fra-auto").
std::string scriptedOption(const DeskTables &desk)
{
    // The prefix already carries its separator: a prefix of "fra-" gives "--fra-auto".
    return std::string("--") + desk.quotes.verbPrefix + "auto";
}

// Only desks with inquiries have the option. Any other word returns nullptr, so parse goes on to
// its "unknown option" branch.
const DeskTables *scriptedDesk(const std::string &option)
{
    for (const DeskTables &desk : korzgwDesks())
        if (desk.inquiries && option == scriptedOption(desk))
            return &desk;
    return nullptr;
}

// The usage lines of the desks' scripted counterparties, the first desk's
// said in full.
std::string scriptedUsage()
{
    std::string text;
    for (const DeskTables &desk : korzgwDesks()) {
        if (!desk.inquiries)
            continue;
        std::string option = "  " + scriptedOption(desk) + " FIRM[:S]";
        // Pads to 23 columns, the indent of the usage's continuation lines, and always leaves at
        // least one blank. "  --fra-auto FIRM[:S]" is 21 bytes and becomes 23.
        option.resize(std::max<size_t>(option.size() + 1, 23), ' ');
        // The first listed desk gets the whole sentence; each later one only refers back to it.
        text += option + (text.empty() ? std::string("FIRM answers every ") + desk.quotes.name +
                                             " inquiry sent to it after S\n"
                                             "                       seconds (default 3) with a "
                                             "buy and a sell quote; off: none\n"
                                       : std::string("the same for the ") + desk.quotes.name +
                                             " inquiries\n");
    }
    return text;
}

} // namespace

// Stops at the first bad argument and returns false. Fields set by the arguments before it stay
// set.
bool GatewayOptions::parse(const std::vector<std::string> &args, std::string &error)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "--help" || a == "-h") {
            help = true;
            continue;
        }
        if (a == "--set-aside-day-store") {
            setAsideUnreadDay = true;
            continue;
        }
        // Every option from here on needs a value. A last argument that is neither flag ends here,
        // whether it is a known option missing its value or an unknown word.
        if (i + 1 >= args.size()) {
            error = "unknown option or missing value: " + a;
            return false;
        }
        // The increment consumes the value. A value that looks like an option, such as "--port
        // --data", is still taken as the value and fails as a bad port.
        const std::string &v = args[++i];
        if (a == "--data")
            dataDir = v;
        else if (a == "--profile")
            profile = v;
        else if (a == "--host")
            host = v;
        else if (a == "--store")
            storeDir = v;
        else if (a == "--log")
            logFile = v;
        else if (a == "--fault-control")
            faultControl = v;
        else if (a == "--port") {
            // 0 passes the check; it asks for any free port.
            if (!portNumber(v, 0, port)) {
                error = "bad port: " + v;
                return false;
            }
        } else if (a == "--file-port") {
            if (!portNumber(v, 0, filePort)) {
                error = "bad file port: " + v;
                return false;
            }
        } else if (a == "--control-port") {
            if (!portNumber(v, 0, controlPort)) {
                error = "bad control port: " + v;
                return false;
            }
        } else if (const DeskTables *desk = scriptedDesk(a)) {
            // The control command's spelling: no counterparty for the desk.
            if (v == "off") {
                // "off" removes any earlier setting for the same desk, so the last option given
                // for a desk wins.
                scripted.erase(desk->quotes.verbPrefix);
                continue;
            }
            // "1234:5" splits into firm "1234" and delay "5". With no colon, substr takes the
            // whole value and the delay is "3".
            const size_t colon = v.find(':');
            const std::string firm = v.substr(0, colon);
            const std::string delay = colon == std::string::npos ? "3" : v.substr(colon + 1);
            long long seconds = 0;
            // The firm must be exactly four bytes of any kind; the delay must be 0 to 9999
            // seconds.
            if (firm.size() != 4 || !readNumber(delay, 0, 0, 9999, seconds)) {
                error = "bad " + a + " (FIRM[:SECONDS] or off): " + v;
                return false;
            }
            scripted[desk->quotes.verbPrefix] = ScriptedDealer{firm, int(seconds)};
        } else {
            error = "unknown option: " + a;
            return false;
        }
    }
    return true;
}

std::string GatewayOptions::profilePath() const
{
    // With dataDir "/d" and no --profile, this gives "/d/ziravor.ini".
    return profile.empty() ? dataDir + "/ziravor.ini" : profile;
}

std::string GatewayOptions::sampleDataDir() const
{
    return dataDir + "/gateway";
}

std::string GatewayOptions::usage()
{
    // The fixed option lines come first, then one line per scripted desk, then the note on
    // commands.
    return "usage: korzgw [options]\n"
           "  --data DIR           data folder with ziravor.ini and gateway/\n"
           "  --profile FILE       record-layout profile (default DIR/ziravor.ini)\n"
           "  --host ADDR          address of the message and file ports (default 127.0.0.1)\n"
           "  --port N             message port, 0 for any free port (default 21188)\n"
           "  --file-port N        file port, 0 for any free port (default 21288)\n"
           "  --control-port N     control socket port on 127.0.0.1 alone, 0 for any free\n"
           "                       port (default none)\n"
           "  --store DIR          korzgw's store (default korzgw-store): its database\n"
           "                       korzgw.db (users, quotas, lists, ranges, stored\n"
           "                       profiles; read it with sqlite3 -readonly), the day\n"
           "                       store and the FIX session files\n"
           "  --log FILE           log file (default standard error)\n"
           "  --set-aside-day-store\n"
           "                       start even when the store's day.store cannot be read:\n"
           "                       it is kept as day.store.unread-N, the day starts from\n"
           "                       the sample market, its numbers after the file's;\n"
           "                       one that ends before what day.mark says korzgw wrote\n"
           "                       is taken as it is, its numbers after the mark's\n"
           "  --fault-control BASE the store's fault points (store/fail/db/STEP and\n"
           "                       store/die/db/STEP of the database, store/fail/FILE/STEP\n"
           "                       of the day store's files) take fiu-ctrl's commands on\n"
           "                       the named pipes BASE-PID.in and BASE-PID.out (for tests)\n" +
           scriptedUsage() +
           "Commands on standard input or the control socket, one per line: help lists\n"
           "  them with their usages.\n";
}

} // namespace korzgw
