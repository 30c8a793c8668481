#pragma once
// A logged-in dealer of the four desks for the quote load generator: the
// desks' builders entered, Test.ini in the data folder, boxes answered by
// script, the log recorded and the clock fixed.
#include "../../desks/DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "TestFiles.h"
#include "desks/bondforward/engine/ForQuoteProfile.h"
#include "desks/bondoption/engine/OptQuoteProfile.h"
#include "desks/common/engine/NewQuoteRecord.h"
#include "desks/fra/engine/FraQuoteProfile.h"
#include "desks/irs/engine/IrsQuoteProfile.h"
#include "platform/AppFolders.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace korztest
{

class QuoteLoadFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        korz::clearNewQuoteBuilders();
        korz::enterNewQuoteBuilder(std::make_shared<korz::FraQuoteProfile>());
        korz::enterNewQuoteBuilder(std::make_shared<korz::IrsQuoteProfile>());
        korz::enterNewQuoteBuilder(std::make_shared<korz::ForQuoteProfile>());
        korz::enterNewQuoteBuilder(std::make_shared<korz::OptQuoteProfile>());
        korz::AppFolders::current().setDataDir(env.dir.path().toStdString() + "/");
    }
    void TearDown() override
    {
        korz::AppFolders::current().setDataDir(std::string());
        korz::clearNewQuoteBuilders();
    }
    // Test.ini from UTF-8 lines "section|key|value".
    void testIni(const std::vector<const char *> &lines) const
    {
        std::string text;
        for (const char *line : lines) {
            const std::string l = line;
            const size_t a = l.find('|'), b = l.find('|', a + 1);
            text += "[" + l.substr(0, a) + "]\r\n" + l.substr(a + 1, b - a - 1) + "=" +
                    l.substr(b + 1) + "\r\n";
        }
        writeFileBytes(env.dir.path().toStdString() + "/Test.ini", korz::big5(text.c_str()));
    }

    LoggedInDealer env;
    korz::ScopedClock clock{QDateTime(QDate(2026, 12, 15), QTime(11, 12, 0))};
    korz::ScriptedMessageBoxes boxes;
    LogRecorder log;
};

} // namespace korztest
