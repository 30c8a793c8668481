#pragma once
// The one way between the message channel and the windows: records the
// windows send go out through the session's line out; every received record is routed
// by its function code to the main window's own handlers, to every window of
// a tag (the product object applying a broadcast first, or keeping it while
// its file is on the way) or to the window whose key it carries; file
// completions go the same way.
#include "platform/ClientFileWrites.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korz
{

class Form;
class MainWindowPort;
class TMainSession;

class RecordDispatcher
{
  public:
    // Port: the main window the session was made with, seen whole.
    RecordDispatcher(TMainSession &session, MainWindowPort &port);
    ~RecordDispatcher();
    RecordDispatcher(const RecordDispatcher &) = delete;
    RecordDispatcher &operator=(const RecordDispatcher &) = delete;

    // A received line: the SystemID dropped, the rest dispatched.
    void FixReceiveData(const std::string &Line);
    // A channel error: logged, then a forced logout.
    void FixReceiveError(const std::string &Description);
    void DispatchHostRecord(const std::string &Rec);
    // The function codes the main window handles itself (its table), among
    // them every notice that fetches a file.
    std::vector<std::string> OwnCodes() const;
    void ForwardToForm(const std::string &Rec);
    void DispToChild(int Tag, int Command, const std::string &Text);
    void FileTransferAck(const std::string &FormID, const std::string &FileCode,
                         const std::string &Status, const std::string &Description);

    // WM_CHILDREQUEST: false for a code the main window handles itself (the
    // login window's requests and the message log's placing).
    bool WMChildRequest(int Code, const std::string &Text);
    void WMQuotationReady();
    void ShowDealNotice(const std::string &Text);

    void SendInquiryRefusal(int Product, const std::string &Rec);
    void AppendDailyTrade(const std::string &Rec);
    // Closes the day's deals file (at the program's end).
    void CloseDailyTrades();
    const std::string &DailyTradesPath() const { return dailyPath_; }

  private:
    using Handler = std::function<void(const std::string &Rec)>;
    void buildTable();
    void addProductRoutes(int Product);
    // Downloads the record's file code (bytes 23-25) into Path (Dir + code
    // when Path is empty); false, logged, when the code is not safe or is
    // another file's. A notice that remembers its code names its slot (Own).
    bool downloadCode(const std::string &Rec, const std::string &Dir, const std::string &Name,
                      std::string *Code = nullptr, const std::string *Own = nullptr);
    // The download alone: false, logged, when the code is not safe.
    bool requestCode(const std::string &Rec, const std::string &Dir, const std::string &Name);
    // A completion is handled by its file code: a notice naming the code of
    // one of the login's own files, or one another notice remembers, would
    // have that file fetched and handled in its place. True, logged, for such
    // a code (bytes 23-25).
    bool anotherFilesCode(const std::string &Rec, const std::string *Own) const;

    void DownloadNamedFile(const std::string &Rec);
    void CheckFileRequestReply(const std::string &Rec);
    void DownloadQuoteFile(int Product, const std::string &Rec);
    void DownloadPublicQuoteFile(const std::string &Rec);
    void DownloadNoticeFile(const std::string &Rec);
    void HostLinkNotice(const std::string &Rec);
    void NewInquiry(int Product, const std::string &Rec);
    void InquiryChange(int Product, const std::string &Rec);
    void restoreAnswerWindow(Form &Answer);
    void DailyTradesFile(const std::string &Rec);
    void ForcedLogoutBox(const char *Text);

    TMainSession &s_;
    MainWindowPort &port_;
    std::map<std::string, Handler> table_;
    std::unique_ptr<ClientFiles::AppendFile> daily_;
    std::string dailyPath_;
};

} // namespace korz
