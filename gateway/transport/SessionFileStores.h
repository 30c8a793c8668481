// QuickFIX's file store of each FIX session in korzgw's store folder, its
// files checked before QuickFIX opens them: QuickFIX follows links, waits on
// a FIFO and reads a file to its end, so each must be missing or a plain file
// of that name alone (store names SESSION.body, .header, .seqnums and
// .session). A .session must hold a time QuickFIX can read, or nothing (taken
// as made now, as QuickFIX takes it); QuickFIX aborts the process on any
// other. What QuickFIX throws while it opens them comes out as FIX's
// ConfigError, the one exception its session factory lets through.
#ifndef KORZGW_SESSIONFILESTORES_H
#define KORZGW_SESSIONFILESTORES_H

#include <quickfix/FileStore.h>

#include <string>

namespace korzgw
{

// A session's files refused or not opened: detail names the file and what to
// do.
struct SessionFilesRefused : FIX::ConfigError {
    explicit SessionFilesRefused(const std::string &why) : FIX::ConfigError(why) {}
};

class SessionFileStores : public FIX::MessageStoreFactory
{
  public:
    explicit SessionFileStores(const std::string &folder);

    // The session's store; SessionFilesRefused when a file is refused or
    // cannot be opened.
    FIX::MessageStore *create(const FIX::SessionID &id) override;
    void destroy(FIX::MessageStore *store) override;

    // Why a session's files may not be opened, with what to do; empty when
    // they may.
    static std::string refusal(const std::string &folder, const FIX::SessionID &id);

  private:
    std::string folder_;
    FIX::FileStoreFactory files_;
};

} // namespace korzgw

#endif
