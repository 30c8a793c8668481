/*
 * Wraps the shared trade board engine around the FraTradeProfile instance. ColumnWidth reads the
 * widths from that profile's columns and gives -1 for any column out of range.
 */
#include "desks/fra/engine/FraTradeEngine.h"

namespace korz
{

FraTradeEngine::FraTradeEngine(DeskFrame &frame, Hooks hooks)
    : TradeBoardEngine(FraTradeProfile::instance(), frame, std::move(hooks))
{
}

int FraTradeEngine::ColumnWidth(int col)
{
    const auto &columns = FraTradeProfile::instance().columns;
    return col >= 0 && col < int(columns.size()) ? columns[size_t(col)].width : -1;
}

} // namespace korz
