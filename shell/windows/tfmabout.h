#pragma once
// The about box: product name, version, contact block, the update check and
// the change history.
#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace corvane {

class TfmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfmAbout(QWidget* parent = nullptr);

    // Whether an update check is wired to checkUpdatesClicked; the button
    // stays disabled while none is.
    void setUpdateCheckAvailable(bool available);
    // Opens a file or link with the system shell; tests replace it.
    std::function<void(const QString&)> openWithShell;

    // The change history: history.txt of the data root, opened with the
    // system shell when it exists; nothing happens otherwise.
    void btHistoryClick();
    void btCheckClick();

    QLabel* lbProduct = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* lbContacts = nullptr;
    QPushButton* btCheck = nullptr;
    QPushButton* btHistory = nullptr;
    QPushButton* btClose = nullptr;

signals:
    // btCheck: the update check with its manual flag set.
    void checkUpdatesClicked();
};

}  // namespace corvane
