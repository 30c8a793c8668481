#include "platform/Big5Text.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <mutex>

namespace korz
{
namespace
{

// iconv descriptors are not thread-safe; one pair guarded by a mutex is cheap
// enough for the texts the client converts.
struct Converter {
    iconv_t cd;
    std::mutex lock;
    Converter(const char *to, const char *from) : cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
};

Converter &decoder()
{
    static Converter c("UTF-8", "CP950");
    return c;
}

Converter &encoder()
{
    static Converter c("CP950", "UTF-8");
    return c;
}

// Converts as far as possible; on a byte the source code page cannot take,
// writes `bad` and skips one source unit (one byte, or one UTF-8 character).
std::string convert(Converter &c, const char *src, size_t len, const char *bad, bool utf8Source)
{
    std::string out;
    if (c.cd == reinterpret_cast<iconv_t>(-1)) {
        out.assign(src, len);
        return out;
    }
    std::lock_guard<std::mutex> g(c.lock);
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    char *in = const_cast<char *>(src);
    size_t inLeft = len;
    char buf[1024];
    while (inLeft > 0) {
        char *o = buf;
        size_t oLeft = sizeof buf;
        size_t r = iconv(c.cd, &in, &inLeft, &o, &oLeft);
        out.append(buf, static_cast<size_t>(o - buf));
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (a truncated sequence at the end): replace and go on.
        out += bad;
        size_t skip = 1;
        if (utf8Source) {
            unsigned char ch = static_cast<unsigned char>(*in);
            if (ch >= 0xF0)
                skip = 4;
            else if (ch >= 0xE0)
                skip = 3;
            else if (ch >= 0xC0)
                skip = 2;
            if (skip > inLeft)
                skip = inLeft;
        }
        in += skip;
        inLeft -= skip;
        iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

} // namespace

QString fromBig5(const char *bytes, size_t len)
{
    // Most cells are digits and Latin letters, which Big5 shares with ASCII:
    // they need neither the converter nor its lock.
    size_t i = 0;
    while (i < len && static_cast<unsigned char>(bytes[i]) < 0x80)
        ++i;
    if (i == len)
        return QString::fromLatin1(bytes, static_cast<qsizetype>(len));
    std::string u = convert(decoder(), bytes, len, "\xEF\xBF\xBD", false);
    return QString::fromUtf8(u.data(), static_cast<qsizetype>(u.size()));
}

QString fromBig5(const std::string &bytes)
{
    return fromBig5(bytes.data(), bytes.size());
}

QString fromBig5(const QByteArray &bytes)
{
    return fromBig5(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::string toBig5(const QString &text)
{
    QByteArray u = text.toUtf8();
    return convert(encoder(), u.constData(), static_cast<size_t>(u.size()), "?", true);
}

QByteArray toBig5Bytes(const QString &text)
{
    std::string s = toBig5(text);
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

std::string big5(const char *utf8)
{
    return toBig5(QString::fromUtf8(utf8));
}

int big5Length(const QString &text)
{
    return static_cast<int>(toBig5(text).size());
}

bool isBig5LeadByte(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}

std::string big5UpperAscii(const std::string &text)
{
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (isBig5LeadByte(c))
            ++i;
        else if (c >= 'a' && c <= 'z')
            out[i] = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

bool big5EqualsNoCase(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && big5UpperAscii(a) == big5UpperAscii(b);
}

size_t big5FindLastOf(const std::string &text, const char *chars)
{
    size_t found = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (isBig5LeadByte(c))
            ++i;
        else if (c != 0 && std::strchr(chars, c))
            found = i;
    }
    return found;
}

} // namespace korz
