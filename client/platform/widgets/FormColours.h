#pragma once
// Colours as the form descriptions give them, in the Windows way: a number
// with red in its low byte, then green, then blue.
#include <QColor>

class QWidget;

namespace korz
{

QColor formColour(unsigned bgr);
// The widget's background filled with such a colour.
void fillBackground(QWidget *w, unsigned bgr);

} // namespace korz
