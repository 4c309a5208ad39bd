#pragma once
// The login and password of the remote service.
#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

class TfmService : public QDialog {
    Q_OBJECT
public:
    explicit TfmService(QWidget* parent = nullptr);

    // Fills the two fields with the demonstration group's login.
    void btDemoClick();
    // Takes the personal-account choice into the settings (through
    // onNoPersonalAccount) and closes with OK.
    void btApplyClick();

    // Called by btApplyClick when chCab is checked: the caller turns the
    // personal account off and saves the settings.
    std::function<void()> onNoPersonalAccount;

    QLabel* lbLogin = nullptr;
    QLineEdit* edLogin = nullptr;
    QLabel* lbPassword = nullptr;
    QLineEdit* edPassword = nullptr;
    QCheckBox* chCab = nullptr;
    QPushButton* btDemo = nullptr;
    QPushButton* btApply = nullptr;
    QPushButton* AdvGlowButton1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace corvane
