#pragma once
// The client core's own codes, each named once: the function codes of the
// records that the core sends or handles itself, the codes of the files it
// fetches and sends, the statuses these carry, and the file channel's
// functions and transfer statuses. The desks keep their codes in their own
// record tables.

namespace korz
{

// Function codes (record bytes 1-4).
namespace FunCodes
{
constexpr const char *FileNotice = "0115";       // a requested file is ready: its code at 23-25
constexpr const char *FileRequest = "0121";      // asks for a file by its code at 23-25
constexpr const char *FileRequestReply = "0122"; // the file request's answer
constexpr const char *Login = "0201";
constexpr const char *LoginReply = "0202";
constexpr const char *Logout = "0203";
constexpr const char *SecondLogin = "0204";  // the login is cut off (and the logout answer)
constexpr const char *HostLink = "0298";     // the gateway lost or regained the exchange host
constexpr const char *NoHostLink = "0299";   // a request the exchange host could not take
constexpr const char *UserMaintain = "0401"; // carries a password
constexpr const char *FraAllQuotes = "0511";
constexpr const char *IrsAllQuotes = "0531";
constexpr const char *IrsPublicBook = "0543"; // the IRS public quote broadcast
constexpr const char *IrsPublicQuotes = "0544";
constexpr const char *IrsPublicQuoteFile = "0545";
constexpr const char *ForAllQuotes = "0551";
constexpr const char *OptAllQuotes = "0571";
constexpr const char *OptionBonds = "0583";
constexpr const char *NoticeFile = "0584";
constexpr const char *TradeBonds = "0585";
constexpr const char *BondMarket = "0588";
constexpr const char *QuoteNotice = "0590";
constexpr const char *DailyTrades = "0595";
constexpr const char *DailyTradesFile = "0596";
constexpr const char *BulletinChanged = "0597";
constexpr const char *Ignored = "0598";
constexpr const char *OfferedFile = "0599";
// A product's own codes: the product digit (1 FRA, 2 IRS, 3 bond forward,
// 4 bond option) followed by these.
constexpr const char *NewInquiry = "102";
constexpr const char *InquiryRefusal = "103";
constexpr const char *InquiryChange = "112";
} // namespace FunCodes

// File codes of the core's downloads and uploads.
namespace FileCodes
{
constexpr const char *BaseData = "001";
constexpr const char *Bulletin = "003";
constexpr const char *LoginTable = "004";
constexpr const char *UserQuota = "022";
constexpr const char *KeepAlive = "999";
constexpr const char *UserProfile = "U01";
} // namespace FileCodes

// Record statuses (ErrorCode, bytes 19-22).
namespace Statuses
{
constexpr const char *Ok = "0000";
constexpr const char *SecondLoginCut = "0001"; // 0204: the same user logged in elsewhere
// 0204: the user was removed (his refusals' code, no right)
constexpr const char *RemovedUserCut = "0004";
// 0298: the link to the exchange host is lost; back, log in again; back, log
// in again in three minutes.
constexpr const char *HostLinkLost = "0000", *HostLinkBack = "0001", *HostLinkBackLater = "0002";
} // namespace Statuses

// The file channel's function codes (bytes 3-6 of its messages) and the
// message names the library sends them under.
namespace FileFunctions
{
constexpr const char *F01 = "0101", *F02 = "0102", *F03 = "0103", *F04 = "0104";
constexpr const char *F11 = "0111", *F12 = "0112", *F13 = "0113", *F14 = "0114";
} // namespace FileFunctions

// Transfer statuses: the server's answer statuses as the transfer reports
// them, and the transfer's own failures.
namespace TransferStatus
{
constexpr const char *Ok = "0000";
constexpr const char *Empty = "0131";    // the server's file is empty
constexpr const char *Reported = "0001"; // how an empty file is reported
// The server refused: these three digits and the last digit of its status.
constexpr const char *F02Refused = "002", *F04Refused = "004", *F12Refused = "012",
                     *F13Refused = "013";
constexpr const char *UploadUnreadable = "1001";
constexpr const char *UploadMissing = "1002";
constexpr const char *SendF01Failed = "1003";
constexpr const char *ReceiveF02Failed = "1005";
constexpr const char *ReceiveFailed = "1006";
constexpr const char *SendF03Failed = "1007";
constexpr const char *F04Unknown = "1008";
constexpr const char *ReceiveF04Failed = "1009";
constexpr const char *SendFailed = "1010";
constexpr const char *SendF11Failed = "1011";
constexpr const char *ReceiveF12Failed = "1012";
constexpr const char *NotF12 = "1013";
constexpr const char *F12Negative = "1014";
constexpr const char *F13Status = "1015";
constexpr const char *SaveFailed = "1016";
constexpr const char *SendF14Failed = "1017";
constexpr const char *ReceiveF13Failed = "1018";
} // namespace TransferStatus

} // namespace korz
