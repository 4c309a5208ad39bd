#pragma once
// The settings of the link to the security program ("Настройки Halvorn"):
// host, port, start command and the hold time after an acknowledgement,
// the buttons of the manual link tests, and the link log `memo`. Not
// modal; shown on top.
//
// The link log is a LineList (a bounded list model: the newest kLogLines
// lines, each cut to kLogLineChars) shown in a list view of rows of one
// height, so a new line costs the same however long
// the log has run. While the window is hidden nothing is laid out; while
// it is shown the list scrolls to the last line once per pass of the event
// loop, not once per line.
#include <QDialog>

class QLineEdit;
class QListView;
class QPushButton;
class QSpinBox;
class QTimer;

namespace corvane {

class LineList;
struct Settings;

class TfmSetHalvorn : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLogLines = 1000;
    // Room for the time, an event's line with its two 100-character texts,
    // and the hexadecimal line of kHalvornLogBytes bytes with its note.
    static constexpr int kLogLineChars = 400;

    explicit TfmSetHalvorn(QWidget* parent = nullptr);

    // add_to_log_halvorn: the line with the current time in front; the
    // list scrolls to it (when shown).
    void addLogLine(const QString& line);
    // The lines of the link log.
    LineList* linkLog() const { return log_; }
    // The edits into the settings (btAppHalvorn before it saves).
    void apply(Settings& settings) const;

    QLineEdit* edHost_Halvorn = nullptr;
    QLineEdit* edPort_Halvorn = nullptr;
    QLineEdit* edPath_Halvorn = nullptr;
    QSpinBox* spTimeHalvorn = nullptr;
    QListView* memo = nullptr;
    QPushButton* Button15 = nullptr;  // StartHalvorn
    QPushButton* Button2 = nullptr;   // Connect
    QPushButton* Button3 = nullptr;   // Disconnect
    QPushButton* Button4 = nullptr;   // Ping
    QPushButton* btClear = nullptr;
    QPushButton* btAppHalvorn = nullptr;

signals:
    void startClicked();
    void connectClicked();
    void disconnectClicked();
    void pingClicked();
    // btAppHalvorn: the caller applies, saves and closes.
    void applyClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    LineList* log_ = nullptr;
    QTimer* scroll_ = nullptr;  // the scroll to the last line, once per pass
};

}  // namespace corvane
