#pragma once
// The settings of the link to the security program ("Настройки Halvorn"):
// host, port, start command and the hold time after an acknowledgement,
// the buttons of the manual link tests, and the link log `memo`. Not
// modal; shown on top.
#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace corvane {

struct Settings;

class TfmSetHalvorn : public QDialog {
    Q_OBJECT
public:
    explicit TfmSetHalvorn(QWidget* parent = nullptr);

    // add_to_log_halvorn: the line with the current time in front; the
    // list scrolls to it.
    void addLogLine(const QString& line);
    // The edits into the settings (btAppHalvorn before it saves).
    void apply(Settings& settings) const;

    QLineEdit* edHost_Halvorn = nullptr;
    QLineEdit* edPort_Halvorn = nullptr;
    QLineEdit* edPath_Halvorn = nullptr;
    QSpinBox* spTimeHalvorn = nullptr;
    QListWidget* memo = nullptr;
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
};

}  // namespace corvane
