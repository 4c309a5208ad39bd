#pragma once
// The floating error panel `paErrors` ("Протокол ошибок") over the main
// window: the list `lbErrors` of the error log, a close button, the copy
// button `btCopyErrors` and the clear button `btClearEr`. Hidden at start;
// whenever it is shown it sits at left 24, top 138, 320 x 320 (moved right
// of and below the docks, into the map area, when docks are open).
#include <QFrame>

class QListView;
class QToolButton;

namespace corvane {

class ErrorLog;

class ErrorPanel : public QFrame {
    Q_OBJECT
public:
    ErrorPanel(ErrorLog& log, QWidget* parent);

    // AdvGlowButton56Click and every new entry.
    void showPanel();
    void btCopyErrorsClick();
    void btClearErClick();

    // Puts `text` on the clipboard as plain text; false when there is no
    // clipboard.
    static bool SetClipboardText(const QString& text);

    QListView* lbErrors;
    QToolButton* btCopyErrors;
    QToolButton* btClearEr;
    QToolButton* btClose;

private:
    ErrorLog& log_;
};

}  // namespace corvane
