/*
 * Holds the status bar's four Big5 panel texts with range-checked access, and picks a deal text's
 * colour by the words it contains.
 */
#include "core/main/DealInfoPanels.h"

#include "platform/Big5Text.h"

namespace korz
{

const std::string &DealInfoPanels::Text(int panel) const
{
    static const std::string none;
    // An out-of-range panel yields a shared empty string, and setText ignores it, so callers need
    // not check bounds.
    return panel >= 0 && panel < PanelCount ? texts_[size_t(panel)] : none;
}

void DealInfoPanels::setText(int panel, const std::string &text)
{
    if (panel >= 0 && panel < PanelCount)
        texts_[size_t(panel)] = text;
}

void DealInfoPanels::Clear()
{
    for (std::string &t : texts_)
        t.clear();
}

QColor DealInfoPanels::TextColor(const std::string &text)
{
    // Searched as whole characters, so a trail byte never starts a match.
    const QString t = fromBig5(text);
    if (t.contains(QString::fromUtf8("買進")))
        return QColor(255, 0, 0);
    if (t.contains(QString::fromUtf8("賣出")))
        return QColor(0, 128, 0);
    return QColor(0, 0, 255);
}

} // namespace korz
