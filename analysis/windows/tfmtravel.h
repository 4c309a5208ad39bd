#pragma once
// "Путевой лист": the waybill of the last movement report in edits the
// user may correct, the trips between the report's rows, and the seven
// values remembered in travel.txt (read on every refresh, written at every
// close).
#include "analysis/waybill.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace corvane {

class TravelHost {
public:
    virtual ~TravelHost() = default;
    // The last report 1 run with the selected object; none without one.
    virtual std::optional<WaybillRequest> waybillRequest() = 0;
    virtual QSqlDatabase travelDatabase() = 0;
    // The path of travel.txt in the data root.
    virtual QString travelFile() = 0;
    // travel.txt could not be written (one message).
    virtual void travelFailed(const QString& text) = 0;
};

class TfmTravel : public QDialog {
    Q_OBJECT
public:
    explicit TfmTravel(QWidget* parent = nullptr);

    void setHost(TravelHost* host) { host_ = host; }

    void refresh_travel();
    // ed39Change: the return reading follows the departure reading.
    void ed39Change();
    // The seven remembered edits, in the file's order.
    TravelLines travelLines() const;

    QLineEdit *ed9, *ed401, *ed8, *ed391, *ed392, *ed402, *ed403, *ed404, *ed395, *ed396, *ed60, *ed69, *ed39,
        *ed92, *ed381, *ed57, *ed67;
    QTreeWidget* lvPoints = nullptr;
    QSpinBox* spSize = nullptr;
    QPushButton* AdvGlowButton2 = nullptr;  // "Обновить"
    QPushButton* TeButton1 = nullptr;       // "Закрыть"

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    TravelHost* host_ = nullptr;
    double mileage_ = 0;  // the last row's
};

}  // namespace corvane
