#pragma once
// Banded colour gradient of the coloured grid's cells.
#include "components/grid/Colors.h"
#include "components/grid/GridTypes.h"

class QPainter;

namespace korz
{

// Fills Rect with Colors bands from StartColor to EndColor. Direction: 0 top to
// bottom, 1 bottom to top, 2 left to right, 3 right to left. The pixels left
// over after whole bands get the colour of the far end.
void PaintGradient(QPainter &Canvas, const TRect &Rect, TColor StartColor, TColor EndColor,
                   unsigned char Direction, unsigned char Colors);

// Rounded a * b / c, halves away from zero (the system's MulDiv); 0 when c is 0.
int MulDiv(int a, int b, int c);

} // namespace korz
