#pragma once

#include <QIcon>
#include <QRectF>
#include <cstdint>

class QPainter;

namespace orvando {

// The play bar's button pictures, drawn as paths for whatever size and pixel ratio they are
// asked at: record (a red circle), play (a triangle), stop (a square), play all (a triangle
// against a bar), loop (a triangle in a circling arrow), play region (a triangle between
// two brackets). An unknown command gives an empty icon.
QIcon TransportIcon(uint32_t command);

// The play-state indicator's pictures in `box`: 0 playing, 1 stopped, 2 paused, 3 loop
// playing; nothing for any other state.
void PaintStateIcon(QPainter& painter, const QRectF& box, int state);

}  // namespace orvando
