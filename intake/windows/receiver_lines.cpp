/*
 * Shows the receiver's fix as five text labels that it adds to a panel owned by someone else.
 */
#include "intake/windows/receiver_lines.h"

#include <QFrame>
#include <QVBoxLayout>

namespace corvane {

ReceiverLines::ReceiverLines(QFrame& panel)
{
    auto* layout = new QVBoxLayout(&panel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(&panel);
        label->setObjectName(QStringLiteral("lb%1").arg(i + 1));
        layout->addWidget(label);
        labels_[size_t(i)] = label;
    }
    layout->addStretch(1);
}

ReceiverLines::~ReceiverLines()
{
    // The panel owns the labels too; if it went first, the pointers are null and nothing is
    // deleted twice.
    for (const QPointer<QLabel>& l : labels_)
        delete l.data();
}

void ReceiverLines::showFix(const NmeaPanel& panel)
{
    for (size_t i = 0; i < labels_.size(); ++i)
        if (labels_[i])
            labels_[i]->setText(panel.lines[i]);
}

}  // namespace corvane
