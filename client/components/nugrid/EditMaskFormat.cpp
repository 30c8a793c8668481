#include "components/nugrid/EditMaskFormat.h"

#include <QStringList>

namespace korz
{

namespace
{
// Characters Qt's mask reads as rules (or reserves): a literal among them
// needs a backslash.
bool qtMeta(QChar c)
{
    return QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{}").contains(c);
}
} // namespace

EditMaskFormat::EditMaskFormat(const QString &mask)
{
    // Fields: mask ; save literals ; blank. A "\;" stays in the mask.
    QString body;
    QStringList rest;
    int i = 0;
    for (; i < mask.size(); ++i) {
        if (mask[i] == QLatin1Char('\\') && i + 1 < mask.size()) {
            body += mask[i];
            body += mask[++i];
        } else if (mask[i] == QLatin1Char(';')) {
            break;
        } else {
            body += mask[i];
        }
    }
    if (i < mask.size())
        rest = mask.mid(i + 1).split(QLatin1Char(';'));
    if (!rest.isEmpty() && !rest[0].isEmpty())
        saveLiterals_ = rest[0][0] != QLatin1Char('0');
    if (rest.size() > 1 && !rest[1].isEmpty())
        blank_ = rest[1][0];
    if (body.isEmpty())
        return;

    QString out;
    auto rule = [&](char c) {
        out += QLatin1Char(c);
        literal_.push_back(false);
    };
    auto literal = [&](QChar c) {
        if (qtMeta(c))
            out += QLatin1Char('\\');
        out += c;
        literal_.push_back(true);
    };
    for (int k = 0; k < body.size(); ++k) {
        const QChar c = body[k];
        switch (c.unicode()) {
        case '!': // leading blanks: Qt keeps the typed positions as they are
            break;
        case '>':
            out += QLatin1Char('>');
            break;
        case '<':
            if (k + 1 < body.size() && body[k + 1] == QLatin1Char('>')) {
                out += QLatin1Char('!'); // case conversion off
                ++k;
            } else {
                out += QLatin1Char('<');
            }
            break;
        case '\\':
            if (k + 1 < body.size())
                literal(body[++k]);
            break;
        case 'L':
            rule('A');
            break; // letter, required
        case 'l':
            rule('a');
            break;
        case 'A':
            rule('N');
            break; // letter or digit, required
        case 'a':
            rule('n');
            break;
        case 'C':
            rule('X');
            break; // any character, required
        case 'c':
            rule('x');
            break;
        case '0':
            rule('9');
            break; // digit, required
        case '9':
            rule('0');
            break;
        case '#':
            rule('#');
            break; // digit or sign, optional
        case '_':
            literal(QLatin1Char(' '));
            break;
        default:
            literal(c);
            break; // ":" and "/" included
        }
    }
    if (literal_.empty())
        return; // case switches alone mask nothing
    inputMask_ = out + QLatin1Char(';') + blank_;
}

QString EditMaskFormat::Text(const QString &displayText) const
{
    if (!IsMasked())
        return displayText;
    QString out;
    for (int i = 0; i < displayText.size(); ++i) {
        const bool lit = i < static_cast<int>(literal_.size()) && literal_[i];
        if (lit) {
            if (saveLiterals_)
                out += displayText[i];
        } else {
            out += displayText[i] == blank_ ? QLatin1Char(' ') : displayText[i];
        }
    }
    return out;
}

} // namespace korz
