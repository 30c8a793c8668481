#include "exchange/UploadNotices.h"

#include "stores/GatewayText.h"

namespace korzgw
{

namespace
{
// The notice's file code (positions 23-25 of the host record).
const size_t kNoticeCodePos = 22;
} // namespace

UploadNotices::UploadNotices(ExchangeLogic &logic, FileCatalog &catalog)
    : logic_(logic), catalog_(catalog)
{
}

void UploadNotices::addCode(const std::string &code, Check check)
{
    catalog_.acceptUploads(code);
    checks_[code] = std::move(check);
}

void UploadNotices::install()
{
    logic_.setHandler("0105", [this](ExchangeLogic &, const Request &req,
                                     std::vector<Envelope> &out) { notice(req, out); });
    logic_.setFailureReply(
        "0105", [this](const ExchangeLogic &, const Request &req, const std::string &errorCode) {
            UploadVerdict v;
            v.errorCode = errorCode;
            return result(req, fieldAt(req.record, kNoticeCodePos, 3), v);
        });
}

std::string UploadNotices::result(const Request &req, const std::string &code,
                                  const UploadVerdict &verdict) const
{
    std::string c = code;
    c.resize(3, ' ');
    return logic_.header("0106", req.formID(), verdict.errorCode) + c + "00000" +
           zeroPadded(verdict.rejectedLines, 5);
}

void UploadNotices::notice(const Request &req, std::vector<Envelope> &out)
{
    const std::string code = fieldAt(req.record, kNoticeCodePos, 3);
    const GatewayUser *user = logic_.data().findUser(req.user);
    auto check = checks_.find(code);
    std::string bytes;
    UploadVerdict verdict;
    // The upload is taken whatever follows: a second notice needs a new one.
    if (!user || check == checks_.end() || !catalog_.takeUpload(code, req.user, bytes))
        verdict.errorCode = UploadError::NoUpload;
    else
        verdict = check->second(*user, bytes);
    out.push_back({req.terminal, result(req, code, verdict)});
}

} // namespace korzgw
