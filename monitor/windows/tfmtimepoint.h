#pragma once
// The passing time of a schedule point (acknowledging it as passed).
#include <QDialog>

class QDateEdit;
class QPushButton;
class QTimeEdit;

namespace corvane {

class TfmTimePoint : public QDialog {
    Q_OBJECT
public:
    explicit TfmTimePoint(QWidget* parent = nullptr);

    QDateEdit* dtDate = nullptr;
    QTimeEdit* dtTime = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;

    // Today and now.
    void setNow(double now);
    double value() const;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace corvane
