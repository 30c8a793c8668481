#pragma once
// What the desk tests share: a stand-in main window that keeps every
// WM_CHILDREQUEST, a stand-in window (a handle and its messages), and the
// client's environment of a logged-in dealer in a temporary folder.
#include "core/objects/TUserData.h"
#include "core/objects/TplixAP.h"
#include "core/products/TFor.h"
#include "core/products/TFra.h"
#include "core/products/TIrs.h"
#include "core/products/TOpt.h"
#include "core/products/TRateIndexList.h"
#include "core/text/CoreText.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "platform/AppFolders.h"
#include "platform/Big5Text.h"
#include "platform/WindowHandles.h"
#include "platform/WindowMessages.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korztest
{

// A window that only keeps what it receives.
class MessageSink : public korz::MessageReceiver
{
  public:
    std::intptr_t handleMessage(const korz::WindowMessage &m) override
    {
        received.push_back(m);
        return result;
    }
    // The texts of the messages with this code (wParam).
    std::vector<std::string> texts(unsigned msg, std::intptr_t code) const
    {
        std::vector<std::string> out;
        for (const korz::WindowMessage &m : received)
            if (m.msg == msg && m.wParam == code)
                out.push_back(m.text);
        return out;
    }
    std::vector<korz::WindowMessage> received;
    std::intptr_t result = 0;
};

// The main window's side of the frame: records sent and notices given.
class MainStandIn : public MessageSink
{
  public:
    MainStandIn()
    {
        korz::DeskFrame::setMainWindow([this] { return Handle(); });
    }
    ~MainStandIn() override { korz::DeskFrame::setMainWindow({}); }
    std::vector<std::string> records() const
    {
        return texts(korz::WM_CHILDREQUEST, 240 /* cmTCPData */);
    }
    std::string lastRecord() const
    {
        const auto r = records();
        return r.empty() ? std::string() : r.back();
    }
    void clear() { received.clear(); }
};

// A dealer logged in: environment, user, the FRA product with its contracts,
// the IRS product with its tenors, the bond forward product with its bonds,
// the bond option product with its bonds, strikes and terms,
// their quote groups and the rate index list, in a fresh folder.
class LoggedInDealer
{
  public:
    LoggedInDealer()
    {
        held_ = {korz::plixAP, korz::UserData, korz::FraObj,       korz::IrsObj,
                 korz::ForObj, korz::OptObj,   korz::RateIndexList};
        const std::string root = dir.path().toStdString() + "/";
        QDir().mkpath(QString::fromStdString(root + "bin"));
        folders.setProgramPath(root + "bin/KORZClient");
        ap = std::make_unique<korz::TplixAP>(folders);
        korz::plixAP = ap.get();
        user.UserID = "dealer1";
        user.BrokerID = "0001";
        korz::UserData = &user;
        ap->SetUserDir(); // root + "Users/dealer1/"
        QDir().mkpath(QString::fromStdString(ap->UserDir));
        fra.ProductCodes = {"0103", "0306", "0609", "1224"};
        for (const std::string &c : fra.ProductCodes) {
            fra.ProductKeys.push_back(c);
            fra.ProductNames.push_back(korz::trimText(korz::TFra::ContractName(c)));
        }
        fra.UnitValue = 10000;
        fra.QuoteRange = 5;
        fra.QuoteGroups = {
            {"****", korz::big5("三家"), "0001,0002,0004"},
            {"****", korz::big5("全部"), "A"},
            {"****", korz::big5("全市場"), "A"},
            {"0002", korz::big5("大華證券"), "0002"},
            {"0003", korz::big5("永昌票券"), "0003"},
        };
        korz::FraObj = &fra;
        for (const char *tenor : {"01", "02", "03", "05", "07", "10"}) {
            irs.ProductCodes.push_back(tenor);
            irs.ProductKeys.push_back(tenor);
            irs.ProductNames.push_back(std::to_string(std::stoi(tenor)) + korz::big5(" 年"));
        }
        irs.QuoteRange = 5;
        irs.QuoteGroups = fra.QuoteGroups;
        korz::IrsObj = &irs;
        // Bonds as the bond list holds them: padded to 7 bytes, keys trimmed.
        for (const char *bond : {"A140101", "A140102", "B07061 "}) {
            bf.ProductCodes.push_back(bond);
            bf.ProductKeys.push_back(korz::trimText(bond));
            bf.ProductNames.push_back(korz::trimText(bond));
        }
        bf.UnitValue = 5000;
        bf.QuoteRange = 5;
        bf.QuoteGroups = fra.QuoteGroups;
        korz::ForObj = &bf;
        // Option bonds with their strikes as the strike list holds them (a
        // strike of 0 is never offered) and the terms of one to four weeks.
        opt.TradeBonds["A140101"] = {"A140101", true, {"001.40", "001.50", "001.60"}};
        opt.TradeBonds["A140102"] = {"A140102", true, {"002.00", "002.25"}};
        opt.TradeBonds["B07061 "] = {"B07061 ", true, {"000.00", "003.10"}};
        opt.WeekList = {"01", "02", "03", "04"};
        opt.UnitValue = 10000;
        opt.QuoteRange = 5;
        opt.QuoteGroups = fra.QuoteGroups;
        korz::OptObj = &opt;
        rates.Add("01", "Taibor");
        rates.Add("02", "Taibir02");
        korz::RateIndexList = &rates;
    }
    // What was there before (a main window's own objects) comes back, to be
    // freed by its owner.
    ~LoggedInDealer()
    {
        korz::RateIndexList = held_.rates;
        korz::OptObj = held_.opt;
        korz::ForObj = held_.bf;
        korz::IrsObj = held_.irs;
        korz::FraObj = held_.fra;
        korz::UserData = held_.user;
        korz::plixAP = held_.ap;
    }
    std::string groupIni() const { return ap->UserDir + "Group.ini"; }

    QTemporaryDir dir;
    korz::AppFolders folders;
    std::unique_ptr<korz::TplixAP> ap;
    korz::TUserData user;
    korz::TFra fra;
    korz::TIrs irs;
    korz::TFor bf;
    korz::TOpt opt;
    korz::TRateIndexList rates;

  private:
    struct Held {
        korz::TplixAP *ap;
        korz::TUserData *user;
        korz::TFra *fra;
        korz::TIrs *irs;
        korz::TFor *bf;
        korz::TOpt *opt;
        korz::TRateIndexList *rates;
    } held_{};
};

} // namespace korztest
