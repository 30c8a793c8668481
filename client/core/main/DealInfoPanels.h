#pragma once
// The texts of the deal status bar: panels 0 to 2 hold the three latest deal
// notices (newest first), panel 3 the terminal ID; and the colour a deal
// panel's text is drawn in. Texts are Big5 bytes.
#include <QColor>
#include <array>
#include <string>

namespace korz
{

class DealInfoPanels
{
  public:
    static constexpr int PanelCount = 4;
    static constexpr int PanelWidth = 270;

    const std::string &Text(int panel) const;
    void setText(int panel, const std::string &text);

    // All four panels empty (logout).
    void Clear();

    // Red for a text with "買進", else green for one with "賣出", else blue.
    static QColor TextColor(const std::string &text);

  private:
    std::array<std::string, PanelCount> texts_;
};

} // namespace korz
