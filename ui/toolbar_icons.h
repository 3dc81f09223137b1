#pragma once

#include <QIcon>
#include <cstdint>

class QStyle;

namespace orvando {

// The pictures of the main tool bar's buttons: the style's own where it has one that means
// the same (new, open, save, undo, redo), drawn ones for the rest.
QIcon ToolbarIcon(uint32_t command, const QStyle& style);

// The program's icon, drawn: a wave over a dark rounded square, the same picture as
// resources/desktop/org.orvando.Orvando.svg.
QIcon ProgramIcon();

}  // namespace orvando
