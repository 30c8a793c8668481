// The FIX sessions' stores of a korzgw that holds each pass's messages: a
// FIX file store in the folder (SessionFileStores) behind a held store (HeldMessageStore) per
// session, all committed at once when the pass's day is on disk.
#ifndef KORZGW_HELDSTOREFACTORY_H
#define KORZGW_HELDSTOREFACTORY_H

#include "transport/HeldMessageStore.h"

#include <quickfix/MessageStore.h>

#include <memory>
#include <string>
#include <vector>

namespace korzgw
{

class HeldStoreFactory : public FIX::MessageStoreFactory
{
  public:
    explicit HeldStoreFactory(const std::string &folder);
    ~HeldStoreFactory() override;

    FIX::MessageStore *create(const FIX::SessionID &id) override;
    void destroy(FIX::MessageStore *store) override;
    // Every store's waiting changes to its files.
    void commit();

  private:
    std::unique_ptr<FIX::MessageStoreFactory> files_;
    std::vector<HeldMessageStore *> stores_;
};

} // namespace korzgw

#endif
