// The notice of an uploaded file (0105) and the host's result (0106): the
// file the user uploaded under the notice's code goes to that code's check,
// which takes it or refuses it with an error code and the number of rejected
// lines. A code without a check, or without an upload of that user, is
// refused. The suspended counterparty lists use it; the quota declarations
// go the same way.
#ifndef KORZGW_UPLOADNOTICES_H
#define KORZGW_UPLOADNOTICES_H

#include "exchange/ExchangeLogic.h"
#include "stores/FileCatalog.h"

#include <functional>
#include <map>
#include <string>

namespace korzgw
{

namespace UploadError
{
// No upload of that code by that user (or no such code): "查無已上傳之檔案".
const char *const NoUpload = "0003";
} // namespace UploadError

struct UploadVerdict {
    std::string errorCode = "0000";
    int rejectedLines = 0;
};

class UploadNotices
{
  public:
    // What a code's check gets: the user and his file; it applies what it takes.
    using Check = std::function<UploadVerdict(const GatewayUser &user, const std::string &bytes)>;

    UploadNotices(ExchangeLogic &logic, FileCatalog &catalog);

    // What a code is told of a notice refused before its check (no upload of
    // the user's): the user and the refusal.
    using Refused = std::function<void(const std::string &user, const UploadVerdict &verdict)>;

    // The catalog keeps uploads of the code for the notice; the check judges them.
    void addCode(const std::string &code, Check check, Refused refused = {});
    // The handler of 0105 and its answer under "fail 0105".
    void install();

    // The 0106 of a verdict.
    RecordBuilder result(const Request &req, const std::string &code,
                         const UploadVerdict &verdict) const;

  private:
    // Where the fields of the notice (0105) and its result (0106) lie,
    // resolved by name when the notices are made.
    struct Fields {
        explicit Fields(RecordFields &f);
        RecordShape notice;
        FieldSpot noticed;
        RecordShape result;
        FieldSpot file, unread, rejected;
    };

    void notice(const Request &req, std::vector<Envelope> &out);

    ExchangeLogic &logic_;
    const Fields f_;
    FileCatalog &catalog_;
    std::map<std::string, Check> checks_;
    std::map<std::string, Refused> refused_;
};

} // namespace korzgw

#endif
