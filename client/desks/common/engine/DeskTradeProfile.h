#pragma once
// A desk's trade board profile with the one instance of it that the desk's
// windows share (FraTradeProfile : DeskTradeProfile<FraTradeProfile>).
#include "desks/common/engine/TradeBoardProfile.h"

namespace korz
{

template <class Desk> class DeskTradeProfile : public TradeBoardProfile
{
  public:
    using TradeBoardProfile::TradeBoardProfile;
    // The desk's board, made once.
    static const Desk &instance()
    {
        static const Desk profile;
        return profile;
    }
};

} // namespace korz
