// scripts/sample-firms.sh, which ./run.sh runs on the client's data folder:
// the login window of a folder that never logged in offers korzgw's dealer
// firms, exactly as the first login will write them.
#include "TestFiles.h"
#include "stores/GatewayData.h"
#include "stores/MemberFiles.h"

#include "core/login/LoginModel.h"
#include "platform/Big5Text.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

// Runs the script on the folder; its exit status.
int sampleFirms(const std::string &dataDir)
{
    const std::string line =
        std::string(KORZ_SOURCE_DIR) + "/scripts/sample-firms.sh '" + dataDir + "'";
    return std::system(line.c_str());
}

TEST(SampleFirmsScript, AFreshFolderListsKorzgwsFirmsAndTheFirstIsChosen)
{
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString();
    ASSERT_EQ(sampleFirms(dir), 0);

    // Byte for byte what a login writes from korzgw's login table.
    korzgw::GatewayData data;
    std::string error;
    ASSERT_TRUE(data.load(std::string(KORZ_SOURCE_DIR) + "/data/gateway", error)) << error;
    const std::string table = korzgw::loginTable(data, *data.findUser("dealer1"));
    std::string expected;
    size_t at = 0;
    while ((at = table.find("\r\nBrokerList=", at)) != std::string::npos) {
        at += 2;
        const size_t end = table.find("\r\n", at);
        expected += table.substr(at + 11, end - at - 11) + "\r\n";
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(korztest::readFileBytes(dir + "/SystemData/plixBrokerList"), expected);

    LoginModel login(dir + "/KORZClient.ini", dir + "/SystemData/plixbrokerlist", 0);
    login.FormCreate();
    EXPECT_EQ(login.BrokerText, "0001");
    ASSERT_EQ(login.BrokerItems.size(), data.firms().size());
    EXPECT_EQ(login.BrokerItems[0], big5("0001 - 台灣第一銀行"));
    EXPECT_EQ(login.BrokerItems[4], big5("0005 - 中興綜合證券"));
}

TEST(SampleFirmsScript, WhatTheFolderHoldsIsKept)
{
    struct Case {
        const char *ini;      // before
        const char *expected; // after
    };
    const Case cases[] = {
        {"", "[COMMON]\r\nBroker ID=0001\r\n"},
        {"[FIX]\r\nmsgHost=127.0.0.1\r\n[common]\r\nUser ID=dealer2\r\n",
         "[FIX]\r\nmsgHost=127.0.0.1\r\n[common]\r\nBroker ID=0001\r\nUser ID=dealer2\r\n"},
        {"[COMMON]\r\nbroker id=0002\r\n", "[COMMON]\r\nbroker id=0002\r\n"},
        {"[FIX]\r\nBroker ID=9\r\n", "[FIX]\r\nBroker ID=9\r\n[COMMON]\r\nBroker ID=0001\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ini);
        QTemporaryDir tmp;
        const std::string dir = tmp.path().toStdString();
        // A folder that logged in has the list a login wrote.
        QDir().mkpath(QString::fromStdString(dir + "/SystemData"));
        korztest::writeFileBytes(dir + "/SystemData/PLIXBROKERLIST", "0009Other\r\n");
        korztest::writeFileBytes(dir + "/KORZClient.ini", c.ini);
        ASSERT_EQ(sampleFirms(dir), 0);
        EXPECT_EQ(korztest::readFileBytes(dir + "/KORZClient.ini"), c.expected);
        EXPECT_EQ(QDir(QString::fromStdString(dir + "/SystemData")).entryList(QDir::Files),
                  QStringList{"PLIXBROKERLIST"});
    }
}

} // namespace
