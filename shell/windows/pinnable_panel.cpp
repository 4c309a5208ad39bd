/*
 * Keeps a panel's pinned flag and its pin button in step, and builds the quick-search controls.
 * Clicks and code both end in setPinned(), the one place that changes the flag and emits
 * pinnedChanged().
 */
#include "shell/windows/pinnable_panel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

void PinnablePanel::setPinned(bool pinned)
{
    // Done before the equality test, so the button is corrected even when the flag stays the same.
    // The blocker keeps setChecked() from sending toggled() to listeners.
    if (pin_) {
        const QSignalBlocker block(pin_);
        pin_->setChecked(pinned);
    }
    if (pinned == pinned_)
        return;
    pinned_ = pinned;
    emit pinnedChanged(pinned);
}

bool PinnablePanel::pinForEditing()
{
    if (pinned_)
        return true;
    // The first call on an unpinned panel returns false, the next one true.
    setPinned(true);
    return false;
}

void PinnablePanel::setPinButton(QToolButton* button)
{
    pin_ = button;
    pin_->setCheckable(true);
    connect(pin_, &QToolButton::clicked, this, &PinnablePanel::togglePinned);
}

QuickSearchRow addQuickSearch(QWidget* panel, QVBoxLayout* column, const char* labelName, const char* editName,
                              const char* contextName, bool contextOn)
{
    // The controls belong to `panel`; the returned pointers do not own them.
    QuickSearchRow out;
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Быстрый поиск:"), panel);
    label->setObjectName(QLatin1String(labelName));
    out.edit = new QLineEdit(panel);
    out.edit->setObjectName(QLatin1String(editName));
    row->addWidget(label);
    row->addWidget(out.edit, 1);
    column->addLayout(row);
    out.context = new QCheckBox(QStringLiteral("Контекстный поиск"), panel);
    out.context->setObjectName(QLatin1String(contextName));
    out.context->setChecked(contextOn);
    column->addWidget(out.context);
    return out;
}

}  // namespace corvane
