#pragma once
// What the dealer group window's tests share: a dealer of firm 1030 logged
// in, the four product objects with the dealers 1010 to 1080, a Group.ini
// with a few groups, the window's frame under a key, a stand-in main window
// and file channel, and the window's engine opened on them.
#include "../../desks/DeskTestSupport.h"
#include "AdminQuerySupport.h"
#include "admin/engine/BrokerGroupEngine.h"
#include "core/products/TFor.h"
#include "core/products/TIrs.h"
#include "core/products/TOpt.h"
#include "platform/Big5Text.h"
#include "platform/IniFile.h"

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korztest
{

// A UTF-8 literal as Big5 bytes.
inline std::string b5(const char *utf8)
{
    return korz::big5(utf8);
}

// The dealers of every product: 1010, 1020 ... 1080 ("券商1010" ...).
inline std::vector<std::string> sampleBrokers(int count = 8, int first = 1010, int step = 10)
{
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        const std::string code = std::to_string(first + i * step);
        out.push_back(code + "=" + korz::big5("券商") + code);
    }
    return out;
}

const char *const kSampleGroupIni = "[FRA_QUOTATION_BROKER]\r\n"
                                    "銀行=2,1010,1020\r\n"
                                    "指定報價=1,1040\r\n"
                                    "[IRS_QUOTATION_BROKER]\r\n"
                                    "同業=1,1050\r\n"
                                    "[FRA_INQUIRY_BROKER]\r\n"
                                    "主要=2,1020,1040\r\n"
                                    "[FRA_NO_INQUIRY_BROKER]\r\n"
                                    "拒絕=1,1060\r\n";

class GroupWindowEnv
{
  public:
    explicit GroupWindowEnv(const char *groupIni = kSampleGroupIni)
    {
        env.user.BrokerID = "1030";
        korz::TTradeObj *objects[4] = {&env.fra, &irs, &bf, &opt};
        for (korz::TTradeObj *o : objects)
            o->Brokers = sampleBrokers();
        korz::IrsObj = &irs;
        korz::ForObj = &bf;
        korz::OptObj = &opt;
        if (groupIni)
            writeIni(groupIni);
        QDir().mkpath(QString::fromStdString(env.ap->GetSystemDataDir()));
    }
    ~GroupWindowEnv()
    {
        engine.reset();
        frame.Unregister();
        korz::IrsObj = nullptr;
        korz::ForObj = nullptr;
        korz::OptObj = nullptr;
    }
    void writeIni(const char *utf8) const
    {
        std::ofstream(groupIni(), std::ios::binary | std::ios::trunc) << korz::big5(utf8);
    }
    std::string groupIni() const { return env.groupIni(); }
    std::string iniBytes() const { return readBytes(groupIni()); }
    static std::string readBytes(const std::string &path)
    {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // The value of a group (UTF-8 names), nullopt when the key is missing.
    std::optional<std::string> value(const char *section, const char *key) const
    {
        return korz::IniFile(groupIni()).value(section, korz::big5(key));
    }
    korz::BrokerGroupEngine &open(int timeOut = 30)
    {
        frame.Register();
        engine = std::make_unique<korz::BrokerGroupEngine>(
            frame, [this] { ++changes; }, timeOut);
        engine->Open();
        return *engine;
    }
    static korz::FrameSpec spec()
    {
        korz::FrameSpec s;
        s.tag = 95;
        return s;
    }

    LoggedInDealer env;
    korz::TIrs irs;
    korz::TFor bf;
    korz::TOpt opt;
    MainStandIn main;
    MessageSink own;
    korz::DeskFrame frame{spec(), own.Handle()};
    std::unique_ptr<korz::BrokerGroupEngine> engine;
    int changes = 0;
};

} // namespace korztest
