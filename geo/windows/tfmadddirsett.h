#pragma once
// "Населенный пункт": the name of a settlement (or of a region being
// renamed) with its position shown read-only. OK stays disabled until a
// name is typed, so no settlement is stored without one.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace corvane {

class TfmAddDirSett : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddDirSett(QWidget* parent = nullptr);

    QLineEdit* edName = nullptr;
    QLineEdit* edCrd = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;

    void prepare(const QString& crdText, const QString& name);
    QString name() const;
};

}  // namespace corvane
