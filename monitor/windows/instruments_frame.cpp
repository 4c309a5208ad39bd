/*
 * Builds a row inside a given frame, with the panel in front and a cross label over the top-right
 * corner, then listens to the frame as an event filter. A left press in the corner is consumed and
 * told as closePressed, while other events go on to the frame. The frame owns all of it.
 */
#include "monitor/windows/instruments_frame.h"

#include "monitor/windows/instruments_panel.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>

namespace corvane {

QBoxLayout* instrumentsRow(QFrame& frame)
{
    if (auto* row = qobject_cast<QBoxLayout*>(frame.layout()))
        return row;
    // A widget holds one layout at a time, so a layout of another kind gives null and the
    // constructor then leaves the panel outside any layout.
    if (frame.layout())
        return nullptr;
    auto* row = new QHBoxLayout(&frame);
    row->setContentsMargins(2, 2, 2, 2);
    row->addStretch(1);  // the speedometer's side
    return row;
}

InstrumentsFrame::InstrumentsFrame(QFrame& frame) : QObject(&frame)
{
    panel_ = new InstrumentsPanel(&frame);
    if (QBoxLayout* row = instrumentsRow(frame)) {
        // takeAt hands over ownership, so the stretch is deleted here; a first item that is a
        // widget stays.
        if (row->count() > 0 && row->itemAt(0)->spacerItem())
            delete row->takeAt(0);
        row->insertWidget(0, panel_);
    }
    // The closing corner: a cross the presses go through to the frame.
    auto* cross = new QLabel(QStringLiteral("×"), &frame);
    cross->setObjectName(QStringLiteral("lbClose"));
    cross->setAlignment(Qt::AlignCenter);
    cross->setGeometry(kCornerLeft, 0, frame.width() - kCornerLeft, kCornerBottom + 1);
    cross->setAttribute(Qt::WA_TransparentForMouseEvents);
    cross->raise();
    cross_ = cross;
    // Installed after the frame's drag, so it sees the press first.
    frame.installEventFilter(this);
}

InstrumentsFrame::~InstrumentsFrame()
{
    // Both pointers are null if the frame has already deleted its children, and deleting null does
    // nothing.
    delete cross_.data();
    delete panel_.data();
}

InstrumentsPanel* InstrumentsFrame::panel() const
{
    return panel_;
}

bool InstrumentsFrame::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    auto* e = static_cast<QMouseEvent*>(event);
    if (e->button() != Qt::LeftButton)
        return false;
    const QPoint at = e->position().toPoint();
    if (!inCorner(at.x(), at.y()))
        return false;
    emit closePressed();
    return true;
}

}  // namespace corvane
