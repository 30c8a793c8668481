/*
 * Wraps each session's file store from SessionFileStores in a held store and lists it, so that
 * commit() reaches every live session's waiting changes at once; destroy() takes a store off the
 * list before deleting it.
 */
#include "transport/HeldStoreFactory.h"

#include "transport/SessionFileStores.h"

#include <algorithm>

namespace korzgw
{

HeldStoreFactory::HeldStoreFactory(const std::string &folder)
    : files_(new SessionFileStores(folder))
{
}

HeldStoreFactory::~HeldStoreFactory() = default;

FIX::MessageStore *HeldStoreFactory::create(const FIX::SessionID &id)
{
    stores_.push_back(new HeldMessageStore(files_->create(id)));
    return stores_.back();
}

void HeldStoreFactory::destroy(FIX::MessageStore *store)
{
    stores_.erase(std::remove(stores_.begin(), stores_.end(), store), stores_.end());
    delete store;
}

void HeldStoreFactory::commit()
{
    for (HeldMessageStore *s : stores_)
        s->commit();
}

} // namespace korzgw
