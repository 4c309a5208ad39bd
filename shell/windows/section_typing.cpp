#include "shell/windows/section_typing.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>

namespace corvane {

void SectionTyping::install(QDateTimeEdit* edit)
{
    edit->installEventFilter(new SectionTyping(edit));
}

bool SectionTyping::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QDateTimeEdit*>(watched);
    if (!edit)
        return false;
    if (event->type() == QEvent::FocusOut || event->type() == QEvent::MouseButtonPress) {
        typedSection_ = -1;
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (text.size() != 1 || !text[0].isDigit()) {
        typedSection_ = -1;
        return false;
    }
    const QLineEdit* line = edit->findChild<QLineEdit*>();
    const int section = edit->currentSectionIndex();
    // A digit right after another one in the same section goes on in it
    // ("1" then "4" is 14); the first digit into a section replaces it.
    if (line && !line->hasSelectedText() && section != typedSection_)
        edit->setSelectedSection(edit->currentSection());
    typedSection_ = section;
    return false;
}

}  // namespace corvane
