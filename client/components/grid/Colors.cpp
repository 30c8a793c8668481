/*
 * Translates colour values between their stored 32-bit form, Qt colours and the identifiers of the
 * form notation. ColorToQColor looks up system colours in a fixed table by the low byte and
 * unpacks plain colours from their red, green and blue bytes. The name table serves both
 * directions of the identifier conversion by linear search, with the first match winning.
 */
#include "components/grid/Colors.h"

#include <QtGlobal>

#include <cstring>

namespace korz
{

namespace
{
// Classic desktop scheme, by system colour index.
const QRgb kSystemColors[] = {
    qRgb(212, 208, 200), qRgb(58, 110, 165),  qRgb(10, 36, 106),   qRgb(128, 128, 128),
    qRgb(212, 208, 200), qRgb(255, 255, 255), qRgb(0, 0, 0),       qRgb(0, 0, 0),
    qRgb(0, 0, 0),       qRgb(255, 255, 255), qRgb(212, 208, 200), qRgb(212, 208, 200),
    qRgb(128, 128, 128), qRgb(10, 36, 106),   qRgb(255, 255, 255), qRgb(212, 208, 200),
    qRgb(128, 128, 128), qRgb(128, 128, 128), qRgb(0, 0, 0),       qRgb(212, 208, 200),
    qRgb(255, 255, 255), qRgb(64, 64, 64),    qRgb(212, 208, 200), qRgb(0, 0, 0),
    qRgb(255, 255, 225), qRgb(181, 181, 181), qRgb(0, 0, 128),     qRgb(166, 202, 240),
    qRgb(192, 192, 192),
};

// One entry of the name table; IdentToColor matches the name case-insensitively through qstricmp,
// so "clbtnface" reads as clBtnFace.
struct ColorName {
    TColor color;
    const char *name;
};
const ColorName kNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"},
    {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},
    {0xA4A0A0, "clMedGray"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
};
} // namespace

QColor ColorToQColor(TColor color)
{
    // Tested before anything else because their bits would otherwise decode as a plain colour:
    // clNone, 0x1FFFFFFF, would come out white.
    if (color == clNone || color == clDefault)
        return QColor();
    auto u = static_cast<std::uint32_t>(color);
    // A top byte of FF marks a system colour whose low byte indexes the table, e.g.
    // clActiveCaption 0xFF000002 gives index 2, qRgb(10, 36, 106); indices past the table's 29
    // entries paint black.
    if ((u & 0xFF000000u) == 0xFF000000u) {
        std::uint32_t index = u & 0xFFu;
        if (index < sizeof(kSystemColors) / sizeof(kSystemColors[0]))
            return QColor(kSystemColors[index]);
        return QColor(Qt::black);
    }
    // Red is the low byte: clRed 0x0000FF becomes QColor(255, 0, 0); the top byte plays no part
    // here.
    return QColor(u & 0xFF, (u >> 8) & 0xFF, (u >> 16) & 0xFF);
}

TColor QColorToColor(const QColor &color)
{
    // Alpha is dropped and the top byte stays zero, so the result is always a plain colour and
    // never a system one.
    return static_cast<TColor>(color.red() | (color.green() << 8) | (color.blue() << 16));
}

std::optional<std::string> ColorToIdent(TColor color)
{
    for (const ColorName &n : kNames)
        if (n.color == color)
            return std::string(n.name);
    return std::nullopt;
}

std::optional<TColor> IdentToColor(const std::string &ident)
{
    for (const ColorName &n : kNames)
        if (qstricmp(n.name, ident.c_str()) == 0)
            return n.color;
    return std::nullopt;
}

} // namespace korz
