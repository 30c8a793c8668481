/*
 * Routes each upload notice (0105) to the check registered for its file code and answers with a
 * 0106 result. Fields resolves record offsets once, at construction. addCode registers a code with
 * both the catalog and the check map, and install attaches the handler and the failure reply to
 * ExchangeLogic. The notice answers of both paths are built through result.
 */
#include "exchange/UploadNotices.h"

#include "stores/GatewayText.h"

namespace korzgw
{

UploadNotices::Fields::Fields(RecordFields &f)
{
    // Field positions are looked up by name once here; every request then reuses the offsets.
    notice = f.shape("0105");
    noticed = f.spot("0105", "FileCode");
    result = f.shape("0106");
    file = f.spot("0106", "FileCode");
    unread = f.spot("0106", "UploadUnread");
    rejected = f.spot("0106", "RejectedLines");
}

UploadNotices::UploadNotices(ExchangeLogic &logic, FileCatalog &catalog)
    : logic_(logic), f_(logic.fields()), catalog_(catalog)
{
}

void UploadNotices::addCode(const std::string &code, Check check, Refused refused)
{
    // The catalog accepts uploads of this code, so takeUpload can find them later.
    catalog_.acceptUploads(code);
    checks_[code] = std::move(check);
    // An empty Refused callback is never stored, so notice finds no entry for that code.
    if (refused)
        refused_[code] = std::move(refused);
}

void UploadNotices::install()
{
    logic_.setHandler("0105", [this](ExchangeLogic &, const Request &req,
                                     std::vector<Envelope> &out) { notice(req, out); });
    logic_.setFailureReply(
        "0105", [this](const ExchangeLogic &, const Request &req, const std::string &errorCode) {
            UploadVerdict v;
            v.errorCode = errorCode;
            // The failure answer echoes the noticed file code with the given error code and zero
            // rejected lines.
            return logic_.made(result(req, fieldAt(req.record, f_.noticed), v));
        });
}

RecordBuilder UploadNotices::result(const Request &req, const std::string &code,
                                    const UploadVerdict &verdict) const
{
    RecordBuilder b = logic_.record(f_.result, req.formID(), verdict.errorCode);
    b.set(f_.file, code)
        .set(f_.unread, std::string(f_.unread.width, '0'))
        .set(f_.rejected, zeroPadded(verdict.rejectedLines, int(f_.rejected.width)));
    return b;
}

void UploadNotices::notice(const Request &req, std::vector<Envelope> &out)
{
    const std::string code = fieldAt(req.record, f_.noticed);
    const GatewayUser *user = logic_.data().findUser(req.user);
    auto check = checks_.find(code);
    std::string bytes;
    UploadVerdict verdict;
    // The upload is taken whatever follows: a second notice needs a new one.
    if (!user || check == checks_.end() || !catalog_.takeUpload(code, req.user, bytes)) {
        // Because of short-circuit evaluation, takeUpload runs only once the user and the check
        // are both found.
        verdict.errorCode = UploadError::NoUpload;
        auto told = refused_.find(code);
        if (told != refused_.end())
            told->second(req.user, verdict);
    } else {
        // The check both judges the file and applies whatever it accepts.
        verdict = check->second(*user, bytes);
    }
    logic_.send(out, req.terminal, result(req, code, verdict));
}

} // namespace korzgw
