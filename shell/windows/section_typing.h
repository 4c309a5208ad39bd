#pragma once
// Digits typed into a date or time field replace the section under the
// cursor, as in the date-time pickers dispatchers know. A Qt date-time edit
// takes a digit only into a section that has room for it: with the cursor
// in a full section ("23" of "23:59:59", after a click) every digit was
// refused and only the arrow keys changed the value. The filter selects
// the section under the cursor before a digit lands in it when nothing is
// selected, so the digits typed become the section's new value.
#include <QObject>

class QDateTimeEdit;

namespace corvane {

class SectionTyping : public QObject {
    Q_OBJECT
public:
    // Installs the filter on `edit` (owned by it).
    static void install(QDateTimeEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    // The section the last digit went into: the next digit goes on in it.
    int typedSection_ = -1;
};

}  // namespace corvane
