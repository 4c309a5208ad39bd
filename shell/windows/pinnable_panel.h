#pragma once
// The contents of a dock panel whose caption has a pin (bookmarks, laid
// routes, the point list, the reports): the pinned state, the pin button
// that shows it, and the signal the frame follows (a pinned panel stays
// open beside the map). A panel names its pin button with setPinButton;
// a click on it turns the state over.
//
// addQuickSearch builds the quick-search row the directory panels share
// (bookmarks, routes, settlements): the label "Быстрый поиск:", the line
// edit and the "Контекстный поиск" box below it.
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace corvane {

class PinnablePanel : public QWidget {
    Q_OBJECT
public:
    explicit PinnablePanel(QWidget* parent = nullptr) : QWidget(parent) {}

    bool isPinned() const { return pinned_; }
    // Shows the state on the pin button; pinnedChanged only on a change.
    void setPinned(bool pinned);
    // The pin button's click.
    void togglePinned() { setPinned(!pinned_); }
    // An unpinned panel is pinned and false returned (an editing click ends
    // there, the panel now stays open); true when it was pinned already.
    bool pinForEditing();

signals:
    void pinnedChanged(bool pinned);

protected:
    // The caption's pin: made checkable, its click turns the state over.
    void setPinButton(QToolButton* button);

private:
    QToolButton* pin_ = nullptr;
    bool pinned_ = false;
};

struct QuickSearchRow {
    QLineEdit* edit = nullptr;
    QCheckBox* context = nullptr;
};

// The row and the box go into `column`; the controls get the given names.
QuickSearchRow addQuickSearch(QWidget* panel, QVBoxLayout* column, const char* labelName, const char* editName,
                              const char* contextName, bool contextOn);

}  // namespace corvane
