#pragma once
// "Выбор интервала": what a download takes. Five choices (rb1..rb5, their
// tags 0..4) with the controls each one enables (spInterval for rb2,
// cbObjects for rb4, dtp1 and dtp2 for rb5), chSync and chLoadData, OK and
// cancel. Created once; its state lasts for the whole run.
#include "intake/download_driver.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QRadioButton;
class QSpinBox;

namespace corvane {

class TfmSelect : public QDialog, public DownloadDialog {
    Q_OBJECT
public:
    explicit TfmSelect(QWidget* parent = nullptr);

    QRadioButton* rb1 = nullptr;
    QRadioButton* rb2 = nullptr;
    QRadioButton* rb3 = nullptr;
    QRadioButton* rb4 = nullptr;
    QRadioButton* rb5 = nullptr;
    QSpinBox* spInterval = nullptr;
    QComboBox* cbObjects = nullptr;
    QDateEdit* dtp1 = nullptr;
    QDateEdit* dtp2 = nullptr;
    QCheckBox* chSync = nullptr;
    QCheckBox* chLoadData = nullptr;

    // The handler of the five choices, by the clicked button's tag.
    void rb2Click(int tag);

    // DownloadDialog.
    void disableExtras() override;
    bool ask() override;
    DownloadChoice choice(int* objectPosition) const override;
    void syncDone() override;
    void checkNewData() override;

signals:
    // cbObjectsChange: an object was chosen in the list (its position in
    // allObjects); the main window selects it too.
    void objectChosen(int position);

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace corvane
