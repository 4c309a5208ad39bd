#pragma once
// The pin of a dock panel's caption, drawn here rather than taken from a
// font: a font without the pushpin character showed an empty box. The icon
// shows the pin upright when its button is down (the panel pinned) and
// tilted when it is up.
#include <QIcon>

namespace corvane {

QIcon pinIcon();

}  // namespace corvane
