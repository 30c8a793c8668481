/*
 * Tests korzgw's suspended lists, which hold for each firm and product the other dealer firms it
 * has suspended. A file request (0121, answered by 0122 and 0115) fetches them as files. An
 * uploaded file replaces a list once its upload notice (0105, answered by 0106) is judged. The
 * lists outlive a restart on the same store, and a sample CSV must name only existing firms and
 * products. The fixture starts an exchange on a fresh temporary store and logs dealer1 in, and
 * every record sent or answered goes through the converter to FIX and back.
 */
#include "exchange/SuspendedLists.h"
#include "FixedWidth.h"
#include "GatewayTestSupport.h"
#include "stores/RecordConverter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

using namespace korzgw;
using korztest::kSampleDataDir;

namespace
{

// The sample market's suspended lists behind the file requests and upload
// notices, every record going through korzgw's converter as on the wire;
// dealer1 (firm 0001) logged in.
class SuspendedListsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Each test gets its own store directory, so uploads and kept lists never leak between
        // tests.
        store = korztest::tempDir();
        start();
    }
    // korzgw's exchange on the store, as a start makes it.
    void start()
    {
        ExchangeOptions options = korztest::exchangeOptions(&korztest::nineThirty);
        options.storeDir = store;
        // Destroying the old exchange first means it is gone before the new one opens the same
        // store, which is how a restart is simulated.
        exchange.reset();
        exchange.reset(new korztest::Exchange(options));
        logic = &exchange->logic();
        converter = &exchange->converter();
        catalog = &exchange->catalog();
        lists = &exchange->suspended();
        const std::string login = "0201VQR     0930000000" + korztest::pad("dealer1", 8) +
                                  korztest::pad("pass1111", 8) + "000102100";
        // The login must be answered with exactly two records; an ASSERT here only leaves start(),
        // not the test.
        ASSERT_EQ(send(login).size(), 2u);
    }
    void TearDown() override
    {
        exchange.reset();
        // The quotes keep a store path with spaces as one argument to rm.
        std::string cmd = "rm -rf '" + store + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    std::vector<std::string> send(const std::string &record)
    {
        std::vector<std::string> out;
        // Both the request and each answer round-trip through wire() with a "02" prefix that is
        // cut off again, so tests compare bare records as the converter carries them.
        for (const Envelope &e : logic->receive("KORZT011", wire("02" + record).substr(2)))
            out.push_back(wire("02" + e.record).substr(2));
        return out;
    }
    std::string wire(const std::string &line)
    {
        std::string msgType, back, error;
        std::vector<FixField> fields;
        // A failed conversion is reported but does not stop the test; whatever came back is still
        // returned.
        EXPECT_TRUE(converter->toFix(line, msgType, fields, error)) << line << ": " << error;
        EXPECT_TRUE(converter->toRecord(msgType, fields, back, error)) << line << ": " << error;
        return back;
    }
    std::vector<std::string> notice(const std::string &code)
    {
        // Sends an upload notice for the given list code from the same header and time as the
        // other requests.
        return send("010500000003093000    " + code);
    }
    std::string download(const std::string &code)
    {
        std::string bytes;
        EXPECT_EQ(catalog->download(code, "dealer1", bytes), FileStatus::Ok);
        return bytes;
    }

    std::string store;
    std::unique_ptr<korztest::Exchange> exchange;
    // These point into the exchange and are re-read on every start(), because the previous
    // exchange is destroyed.
    ExchangeLogic *logic = nullptr;
    const RecordConverter *converter = nullptr;
    FileCatalog *catalog = nullptr;
    SuspendedLists *lists = nullptr;
};

} // namespace

TEST_F(SuspendedListsTest, TheFirmsListIsFetchedWhateverTheRequestsErrorCode)
{
    // Both a blank and an all-zero error code in the request must fetch the list.
    for (const char *errorCode : {"    ", "0000"}) {
        const std::vector<std::string> out =
            send(std::string("012100000003093000") + errorCode + "031" + std::string(100, ' '));
        ASSERT_EQ(out.size(), 2u) << errorCode;
        // The answer carries the fixed time, error code 0000 and the requested list code.
        EXPECT_EQ(out[0], "012200000003" + korztest::kTime + "0000031");
        EXPECT_EQ(out[1], "011500000003" + korztest::kTime + "0000031");
    }
    // A list file is each firm code followed by CRLF: the FOR list holds only 0005, and list 027
    // holds 0003.
    EXPECT_EQ(download("031"), "0005\r\n");
    EXPECT_EQ(download("027"), "0003\r\n");
    // No list of the product: an empty list is an empty file, fetched as any.
    EXPECT_EQ(download("033"), "");
    const std::vector<std::string> none = send("0121000000030930000000033" + std::string(100, ' '));
    ASSERT_EQ(none.size(), 2u);
    EXPECT_EQ(none[0], "012200000003" + korztest::kTime + "0000033");
    EXPECT_EQ(none[1], "011500000003" + korztest::kTime + "0000033");
}

// An uploaded list and its notice: every line another dealer firm of the
// product, or the list stays as it was.
TEST_F(SuspendedListsTest, UploadTable)
{
    // For each case, the answer's error code and rejected count are checked, then the FOR list and
    // its download (031) afterwards.
    const struct {
        const char *name;
        const char *uploaded; // nullptr: nothing uploaded
        const char *noticed;
        const char *bytes;
        const char *errorCode;
        const char *rejected;
        std::vector<std::string> after; // the bond forward list
    } cases[] = {
        {"good list", "030", "030", "0005\r\n0002\r\n0005\r\n", "0000", "00000", {"0002", "0005"}},
        {"emptied list", "030", "030", "", "0000", "00000", {}},
        {"own firm", "030", "030", "0002\r\n0001\r\n", "0020", "00001", {"0005"}},
        {"unknown code", "030", "030", "9999\r\n0002\r\n 12\r\n", "0020", "00002", {"0005"}},
        {"wrong product's code", "030", "030", "0003\r\n", "0020", "00001", {"0005"}},
        {"not uploaded", nullptr, "030", "", "0003", "00000", {"0005"}},
        {"another product's upload", "026", "030", "0002\r\n", "0003", "00000", {"0005"}},
        {"a download code", "030", "031", "0002\r\n", "0003", "00000", {"0005"}},
    };
    for (const auto &c : cases) {
        // Each case on the sample lists afresh.
        TearDown();
        SetUp();
        if (c.uploaded) {
            EXPECT_EQ(catalog->upload(c.uploaded, "dealer1", c.bytes), FileStatus::Ok) << c.name;
        }
        const std::vector<std::string> out = notice(c.noticed);
        ASSERT_EQ(out.size(), 1u) << c.name;
        // The rejected field counts bad lines: in "unknown code", 9999 and " 12" fail while 0002
        // passes, giving 00002. Any rejection leaves the list unchanged.
        EXPECT_EQ(out[0],
                  "010600000003" + korztest::kTime + c.errorCode + c.noticed + "00000" + c.rejected)
            << c.name;
        EXPECT_EQ(lists->list("0001", "FOR"), c.after) << c.name;
        std::string file;
        for (const std::string &code : c.after)
            file += code + "\r\n";
        // An empty list downloads as an empty file.
        EXPECT_EQ(download("031"), file) << c.name;
    }
}

TEST_F(SuspendedListsTest, AnUploadIsJudgedOnceAndTheListOutlivesARestart)
{
    EXPECT_EQ(catalog->canUpload("030", "dealer1"), FileStatus::Ok);
    // 031 is the download code of the list, so it cannot be uploaded.
    EXPECT_EQ(catalog->canUpload("031", "dealer1"), FileStatus::UnknownCode);
    ASSERT_EQ(catalog->upload("030", "dealer1", "0002\r\n0005\r\n"), FileStatus::Ok);
    const auto judged = notice("030");
    ASSERT_GE(judged.size(), 1u);
    // The error code follows the twelve-character header and the six-digit time, so it starts at
    // offset 18.
    EXPECT_EQ(judged[0].substr(18, 4), "0000");
    // The same notice again finds no upload.
    const auto none = notice("030");
    ASSERT_GE(none.size(), 1u);
    EXPECT_EQ(none[0].substr(18, 4), "0003");
    EXPECT_EQ(download("031"), "0002\r\n0005\r\n");
    // Another firm's lists are its own.
    EXPECT_EQ(lists->list("0002", "FOR"), std::vector<std::string>());

    // A restart on the same store keeps the uploaded list and the sample's other lists.
    start();
    EXPECT_EQ(lists->list("0001", "FOR"), (std::vector<std::string>{"0002", "0005"}));
    EXPECT_EQ(lists->list("0002", "FRA"), (std::vector<std::string>{"0003", "0004"}));
}

TEST_F(SuspendedListsTest, FailMakesEachAnswerRefuse)
{
    // Failing the 0122 answer sends it alone with error 0005, with blanks where the list code
    // would be and no 0115.
    logic->failNext("0121", "0005");
    EXPECT_EQ(send("012100000003093000    031" + std::string(100, ' ')),
              std::vector<std::string>{"012200000003" + korztest::kTime + "0005   "});
    // Failing only 0115 leaves the 0122 answer in place and changes just the second record's error
    // code.
    logic->failNext("0115", "0001");
    const std::vector<std::string> out = send("012100000003093000    031" + std::string(100, ' '));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1], "011500000003" + korztest::kTime + "0001031");
    ASSERT_EQ(catalog->upload("030", "dealer1", "0002\r\n"), FileStatus::Ok);
    // A failed notice answer reports zero counts and leaves the list as it was, although an upload
    // is waiting.
    logic->failNext("0105", "9001");
    EXPECT_EQ(notice("030"), std::vector<std::string>{"010600000003" + korztest::kTime + "9001030" +
                                                      "0000000000"});
    EXPECT_EQ(lists->list("0001", "FOR"), std::vector<std::string>{"0005"});
}

TEST_F(SuspendedListsTest, ASampleNamingWhatIsNotThereIsRefused)
{
    const struct {
        const char *row;
        const char *reason;
    } cases[] = {
        {"0009,FRA,0002", "no firm 0009"},
        {"0001,XYZ,0002", "product XYZ"},
        {"0001,FRA,0001", "0001 is no other firm of FRA"},
        {"0001,OPT,0003", "0003 is no other firm of OPT"},
    };
    for (const auto &c : cases) {
        const std::string path = store + "/sample.csv";
        // Writes a sample with its header and one row that names something unknown or not allowed.
        std::ofstream(path) << "firm,product,dealers\n" << c.row << "\n";
        SuspendedLists l(logic->data(), nullptr);
        std::string error;
        EXPECT_FALSE(l.load(path, KeptSource(), error)) << c.row;
        // The load error must name the reason for the refusal.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}
