#pragma once
// "Путевой лист": the waybill of the last movement report in edits the
// user may correct, the trips between the report's rows, and the seven
// values remembered in travel.txt (read on every refresh, written at every
// close). "Печать" fills the two-page form from the edits and shows it in
// the preview; "Править дизайн отчета" opens the form's layout copy in the
// desktop's text editor.
#include "analysis/waybill.h"
#include "analysis/waybill_form.h"
#include "analysis/waybill_store.h"
#include "shell/windows/awaited_answer.h"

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
    // The parameters the waybill's read opens its connection with.
    virtual ConnectionParams travelConnection() = 0;
    // The path of travel.txt in the data root.
    virtual QString travelFile() = 0;
    // One message: travel.txt could not be written, the form's layout
    // could not be read or opened.
    virtual void travelFailed(const QString& text) = 0;
    // The path of the form's layout copy in the data root.
    virtual QString travelFormFile() = 0;
    // The filled form in the preview, modally.
    virtual void showWaybill(const ReportDocument& document) = 0;
};

class TfmTravel : public QDialog {
    Q_OBJECT
public:
    explicit TfmTravel(QWidget* parent = nullptr);

    void setHost(TravelHost* host) { host_ = host; }

    // Fills the remembered edits and asks for the computed values, shown
    // when the read answers ("Обновить" waits meanwhile).
    void refresh_travel();
    // A read is awaited.
    bool reading() const { return read_.waiting(); }
    // ed39Change: the return reading follows the departure reading.
    void ed39Change();
    // The seven remembered edits, in the file's order.
    TravelLines travelLines() const;
    // What the print puts into the form: the page-1 edits, the list's
    // trips and spSize.
    WaybillSheet waybillSheet() const;
    // "Печать": the form from the layout copy (the shipped one, with a
    // message, when the copy does not parse), filled, in the preview.
    void AdvGlowButton1Click();
    // "Править дизайн отчета": the layout copy (made when missing) in the
    // desktop's text editor.
    void AdvGlowButton3Click();

    QLineEdit *ed9, *ed401, *ed8, *ed391, *ed392, *ed402, *ed403, *ed404, *ed395, *ed396, *ed60, *ed69, *ed39,
        *ed92, *ed381, *ed57, *ed67;
    QTreeWidget* lvPoints = nullptr;
    QSpinBox* spSize = nullptr;
    QPushButton* AdvGlowButton2 = nullptr;  // "Обновить"
    QPushButton* AdvGlowButton1 = nullptr;  // "Печать"
    QPushButton* AdvGlowButton3 = nullptr;  // "Править дизайн отчета"
    QPushButton* TeButton1 = nullptr;       // "Закрыть"

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void answered(quint64 ticket, const WaybillValues& v, const QString& error);

    TravelHost* host_ = nullptr;
    double mileage_ = 0;  // the last row's
    std::vector<WaybillTrip> trips_;  // the list's
    double awaitedMileage_ = 0;       // the awaited request's last row
    AwaitedAnswer read_;  // the values' read; Refresh waits for it
    bool printWhenRead_ = false;  // "Печать" pressed while the values were read
    WaybillStore store_;
};

}  // namespace corvane
