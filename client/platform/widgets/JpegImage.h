#pragma once
// JPEG pictures decoded with libjpeg into a QImage. A damaged picture gives a
// null image and the decoder's reason; it never ends the program.
#include <QImage>
#include <QString>

class QByteArray;

namespace korz
{

QImage decodeJpeg(const QByteArray &bytes, QString *error = nullptr);

} // namespace korz
