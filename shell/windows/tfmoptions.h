#pragma once
// The options dialog "Настройки программы": one pager `pgr` of six pages
// (tile sources, other switches, local database, filters, data sources,
// graphics). The application menu opens it on a chosen page.
#include <QDialog>

class QLineEdit;
class QTabWidget;

namespace corvane {

class TfmOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfmOptions(QWidget* parent = nullptr);

    QTabWidget* pgr = nullptr;
    // Remote-service login and password on the data-source page.
    QLineEdit* edALogin = nullptr;
    QLineEdit* edAPassword = nullptr;
};

}  // namespace corvane
