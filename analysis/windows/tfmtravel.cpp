/*
 * Collects the values of a waybill in edits and a trip list and turns them into a printable form.
 * Showing the dialog starts a refresh: the edits are emptied, seven texts come back at once from
 * the travel file, and the computed values are asked of the store, whose signal delivers them
 * later to answered(). read_ holds the ticket of the awaited request, so an answer that is no
 * longer wanted is passed over. A print takes what stands in the edits at that moment, or is put
 * off until the awaited answer has filled them. The host supplies paths, request and preview, and
 * must be set before the dialog can do more than clear itself.
 */
#include "analysis/windows/tfmtravel.h"

#include "shell/numtext.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace corvane {

TfmTravel::TfmTravel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmTravel"));
    setWindowTitle(QStringLiteral("Путевой лист"));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Makes one labelled row and returns the edit. The label's object name swaps the first two
    // letters of the edit's name for "lb", so "ed401" gives "lb401"; a name passed here must
    // therefore keep a two-letter prefix.
    const auto edit = [this, form](const char* name, const QString& label) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        auto* l = new QLabel(label, this);
        l->setObjectName(QStringLiteral("lb") + QLatin1String(name).mid(2));
        l->setBuddy(e);
        form->addRow(l, e);
        return e;
    };
    ed9 = edit("ed9", QStringLiteral("Дата путевого листа:"));
    ed401 = edit("ed401", QStringLiteral("Организация:"));
    ed8 = edit("ed8", QStringLiteral("Марка автомобиля:"));
    ed391 = edit("ed391", QStringLiteral("Гос. номерной знак:"));
    ed392 = edit("ed392", QStringLiteral("Водитель:"));
    ed402 = edit("ed402", QStringLiteral("Удостоверение №:"));
    ed403 = edit("ed403", QStringLiteral("В распоряжение:"));
    ed404 = edit("ed404", QStringLiteral(" - В распоряжение:"));
    ed395 = edit("ed395", QStringLiteral("Адрес подачи:"));
    ed396 = edit("ed396", QStringLiteral(" - Адрес подачи:"));
    ed60 = edit("ed60", QStringLiteral("Время выезда:"));
    ed69 = edit("ed69", QStringLiteral("Время возвращения:"));
    ed39 = edit("ed39", QStringLiteral("Показания спидометра на начало смены:"));
    ed92 = edit("ed92", QStringLiteral("Показания спидометра на на конец смены:"));
    ed381 = edit("ed381", QStringLiteral("Пройдено, км:"));
    ed57 = edit("ed57", QStringLiteral("Марка горючего:"));
    ed67 = edit("ed67", QStringLiteral("Количество горючего:"));
    spSize = new QSpinBox(this);
    spSize->setObjectName(QStringLiteral("spSize"));
    // The size goes into the sheet at each print. It is not one of the seven remembered texts, so
    // a newly built dialog starts at 10 again.
    spSize->setRange(1, 24);
    spSize->setValue(10);
    auto* sizeLabel =
        new QLabel(QStringLiteral("Размер шрифта в отчетной форме для точек отправления-назначения:"), this);
    sizeLabel->setObjectName(QStringLiteral("lbSize"));
    form->addRow(sizeLabel, spSize);
    column->addLayout(form);
    lvPoints = new QTreeWidget(this);
    lvPoints->setObjectName(QStringLiteral("lvPoints"));
    lvPoints->setRootIsDecorated(false);
    lvPoints->setHeaderLabels(
        {QStringLiteral("№ п/п"), QStringLiteral("Место отправления-назначения"), QStringLiteral("Пройдено,км")});
    column->addWidget(lvPoints, 1);
    auto* buttons = new QHBoxLayout;
    AdvGlowButton2 = new QPushButton(QStringLiteral("Обновить"), this);
    AdvGlowButton2->setObjectName(QStringLiteral("AdvGlowButton2"));
    TeButton1 = new QPushButton(QStringLiteral("Закрыть"), this);
    TeButton1->setObjectName(QStringLiteral("TeButton1"));
    AdvGlowButton1 = new QPushButton(QStringLiteral("Печать"), this);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    AdvGlowButton3 = new QPushButton(QStringLiteral("Править дизайн отчета"), this);
    AdvGlowButton3->setObjectName(QStringLiteral("AdvGlowButton3"));
    buttons->addWidget(AdvGlowButton2);
    buttons->addWidget(AdvGlowButton1);
    buttons->addWidget(AdvGlowButton3);
    buttons->addStretch();
    buttons->addWidget(TeButton1);
    column->addLayout(buttons);
    connect(AdvGlowButton2, &QPushButton::clicked, this, [this] { refresh_travel(); });
    connect(AdvGlowButton1, &QPushButton::clicked, this, [this] { AdvGlowButton1Click(); });
    connect(AdvGlowButton3, &QPushButton::clicked, this, [this] { AdvGlowButton3Click(); });
    connect(TeButton1, &QPushButton::clicked, this, &QDialog::reject);
    read_.setControl(AdvGlowButton2);
    // textEdited is sent for the user's typing and not for setText(), so filling or clearing ed39
    // from code does not recompute ed92.
    connect(ed39, &QLineEdit::textEdited, this, [this] { ed39Change(); });
    connect(&store_, &WaybillStore::valuesRead, this,
            [this](quint64 ticket, const WaybillValues& v, const QString& error) { answered(ticket, v, error); });
    resize(620, 720);
}

void TfmTravel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Pending events are handled first, which lets the window be painted before the refresh reads
    // the travel file and asks the store.
    QCoreApplication::processEvents();
    refresh_travel();
}

// The order here must match remembered[] in refresh_travel(). done() writes these texts by
// position and the refresh puts them back by position, so swapping two of them in one place would
// exchange two edits at the next opening.
TravelLines TfmTravel::travelLines() const
{
    return {ed401->text(), ed402->text(), ed403->text(), ed404->text(), ed395->text(), ed396->text(), ed57->text()};
}

void TfmTravel::refresh_travel()
{
    for (QLineEdit* e : {ed9, ed401, ed8, ed391, ed392, ed402, ed403, ed404, ed395, ed396, ed60, ed69, ed39, ed92,
                         ed381, ed57, ed67})
        e->clear();
    lvPoints->clear();
    trips_.clear();
    mileage_ = 0;
    // An earlier read is given up before a new one is asked for, so that its late answer cannot
    // fill the edits just emptied.
    read_.drop();
    if (!host_)
        return;
    // The file is read before the request is looked at, so the remembered edits are filled even
    // when there is no report to compute from. They take the text saved at the last close, in
    // place of anything typed since.
    const TravelLines lines = readTravelFile(host_->travelFile());
    QLineEdit* remembered[] = {ed401, ed402, ed403, ed404, ed395, ed396, ed57};
    // The array above has seven entries, so kTravelLines may not grow without an edit added there
    // in the same position.
    for (int i = 0; i < kTravelLines; ++i)
        remembered[i]->setText(lines[size_t(i)]);
    std::optional<WaybillRequest> request = host_->waybillRequest();
    if (!request)
        return;
    // Kept aside until the answer comes; mileage_ stays 0 meanwhile. A request without rows gives
    // 0, since back() may not be called on an empty container.
    awaitedMileage_ = request->rows.empty() ? 0 : request->rows.back().mileage;
    read_.await(store_.read(host_->travelConnection(), *request));
}

// Receives the store's answer for a refresh. The ticket is checked before the error, so a failure
// of a read that was given up is not reported either. On failure the remembered edits stay filled
// and the computed ones stay empty.
void TfmTravel::answered(quint64 ticket, const WaybillValues& v, const QString& error)
{
    if (!read_.take(ticket))
        return;
    // Not read: said, and a print asked meanwhile is not made with the
    // edits empty.
    if (!error.isEmpty()) {
        printWhenRead_ = false;
        if (host_)
            host_->travelFailed(QStringLiteral("Путевой лист: данные не прочитаны: ") + error);
        return;
    }
    // ed39 sends no signals until this method returns; ed92 gets the reading that came with the
    // answer, not one worked out from ed39.
    const QSignalBlocker block(ed39);
    ed9->setText(v.ed9);
    ed8->setText(v.ed8);
    ed391->setText(v.ed391);
    ed392->setText(v.ed392);
    ed60->setText(v.ed60);
    ed69->setText(v.ed69);
    ed39->setText(v.ed39);
    ed92->setText(v.ed92);
    ed381->setText(v.ed381);
    ed67->setText(v.ed67);
    // Taken over together with the values it belongs to: from now on typing in ed39 computes ed92
    // with this mileage.
    mileage_ = awaitedMileage_;
    trips_ = v.trips;
    // The refresh has emptied the list, so the rows do not pile up. Each item belongs to the tree
    // it is constructed with, which deletes it on clear().
    for (const WaybillTrip& t : v.trips)
        new QTreeWidgetItem(lvPoints, {QString::number(t.number), t.places, NumText(t.km)});
    // The flag is reset before the print starts, so one press during the read gives one print and
    // the next refresh does not repeat it.
    if (std::exchange(printWhenRead_, false))
        AdvGlowButton1Click();
}

// Pairs each edit with the memo of the same number, ed401 with "memo401". The edits are read at
// the moment of the call, so the user's corrections are printed, while the trips come from trips_
// and not from the list widget. A new edit reaches the form only if it is paired here.
WaybillSheet TfmTravel::waybillSheet() const
{
    WaybillSheet sheet;
    const std::pair<const char*, QLineEdit*> fields[] = {
        {"memo9", ed9},     {"memo401", ed401}, {"memo8", ed8},     {"memo391", ed391}, {"memo392", ed392},
        {"memo402", ed402}, {"memo403", ed403}, {"memo404", ed404}, {"memo395", ed395}, {"memo396", ed396},
        {"memo60", ed60},   {"memo69", ed69},   {"memo39", ed39},   {"memo57", ed57},   {"memo67", ed67},
        {"memo92", ed92},   {"memo381", ed381}};
    for (const auto& [memo, edit] : fields)
        sheet.fields.append({QLatin1String(memo), edit->text()});
    sheet.trips = trips_;
    sheet.tripFontSize = spSize->value();
    return sheet;
}

void TfmTravel::AdvGlowButton1Click()
{
    if (!host_)
        return;
    // Asked while the values are read: printed when they come, not with
    // the edits still empty.
    if (read_.waiting()) {
        printWhenRead_ = true;
        return;
    }
    LoadedWaybillForm loaded = loadWaybillForm(host_->travelFormFile());
    // A problem does not end the print: it is told first, then the form that loadWaybillForm()
    // returned is filled and shown.
    if (!loaded.problem.isEmpty())
        host_->travelFailed(loaded.problem);
    fillWaybillForm(loaded.form, waybillSheet());
    host_->showWaybill(waybillDocument(loaded.form));
}

void TfmTravel::AdvGlowButton3Click()
{
    if (!host_)
        return;
    const QString path = host_->travelFormFile();
    QString error;
    // The copy has to exist before the desktop is asked to open it; if it cannot be made, the
    // reason is told and nothing is opened.
    if (!ensureWaybillFormCopy(path, &error)) {
        host_->travelFailed(
            QStringLiteral("Не удалось создать описание бланка путевого листа %1: %2").arg(path, error));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        host_->travelFailed(
            QStringLiteral("Не удалось открыть описание бланка путевого листа %1 в текстовом редакторе").arg(path));
}

// Overwrites whatever stands in ed92, a correction typed there by hand included. To keep such a
// correction, ed39 has to be edited first.
void TfmTravel::ed39Change()
{
    ed92->setText(returnReading(ed39->text(), mileage_));
}

// QDialog brings accept, reject, Escape and the window's close button here, so the remembered
// texts are saved whichever way the dialog ends. A failed write is reported but does not keep the
// dialog open.
void TfmTravel::done(int result)
{
    if (host_) {
        QString error;
        if (!writeTravelFile(host_->travelFile(), travelLines(), &error))
            host_->travelFailed(error);
    }
    // Closed: the values awaited are not shown (nor printed) when they come.
    read_.drop();
    printWhenRead_ = false;
    QDialog::done(result);
}

}  // namespace corvane
