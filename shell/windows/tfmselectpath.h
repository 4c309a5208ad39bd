#pragma once
// The folder chooser "Выберите путь к папке...": a drive list, the list of
// the current folder's subfolders and the path field `edPath`, which shows
// the current folder ended by a separator. "OK" closes it with OK,
// "Отмена" with Cancel.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace corvane {

class TfmSelectPath : public QDialog {
    Q_OBJECT
public:
    explicit TfmSelectPath(QWidget* parent = nullptr);

    QComboBox* cbDrive = nullptr;
    QListWidget* lbDirs = nullptr;
    QLineEdit* edPath = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btCancel = nullptr;

    // The current folder; a folder that does not exist leaves it as it was.
    void setPath(const QString& directory);
    QString directory() const { return directory_; }
    // The text of edPath.
    QString path() const;

    // Enters the subfolder of the list row (row 0 is "..", the parent).
    void enterRow(int row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void directoryChanged();

    QString directory_;
};

}  // namespace corvane
