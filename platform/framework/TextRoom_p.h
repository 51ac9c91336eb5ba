#pragma once
// Inside the framework only: where the style of a control lays out the one line of text it shows.
// GUI thread.

#include <QRect>
#include <QSize>
#include <optional>

class QPushButton;
class QWidget;

namespace platform {

// The rectangle in which a text field, popup menu, push button or check box would show its one
// line of text if the widget had this size, in the widget's coordinates: the box less the style's
// frame, margins and indicator. None for other widgets and for a button without text.
std::optional<QRect> TextRoom(const QWidget& w, const QSize& size);

// The width a push button of this size needs to show its whole caption, 0 when it has none.
int CaptionWidth(const QPushButton& b, const QSize& size);

} // namespace platform
