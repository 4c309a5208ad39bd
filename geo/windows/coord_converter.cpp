/*
 * Keeps three pages of coordinate fields in step, each showing the same position in another
 * notation. An edit on a page reaches changed(), which gathers the fields into a CoordPages, lets
 * that page's conversion function work on it, writes a complete result back and emits entered.
 * Since writing back sets off the same change signals as typing, busy_ marks the time when they
 * must be ignored.
 */
#include "geo/windows/coord_converter.h"

#include "shell/numtext.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace corvane {

namespace {

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaximumWidth(80);
    return e;
}

// The order of the two entries matters: pages() and write() pass the index, not the letter. Index
// 0 is N for a latitude and W for a longitude, index 1 is S or E.
QComboBox* hemisphere(QWidget* parent, const char* name, const char* a, const char* b)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems({QString::fromLatin1(a), QString::fromLatin1(b)});
    return c;
}

}  // namespace

CoordConverter::CoordConverter(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("rbGrd"));
    // The layout is installed on the page at once, so widgets added to the grid later become
    // children of that page. The tabs stand in the order of the calls.
    auto page = [this](const QString& caption) {
        auto* p = new QWidget(this);
        auto* grid = new QGridLayout(p);
        grid->setContentsMargins(2, 2, 2, 2);
        grid->setHorizontalSpacing(2);
        addTab(p, caption);
        return std::make_pair(p, grid);
    };
    // The caption takes column 0 and the widgets follow from column 1 in the order listed. The
    // caption is created without a parent and gets one when the grid takes it in.
    auto row = [](QGridLayout* grid, int r, const char* name, const QString& label,
                  std::initializer_list<QWidget*> widgets) {
        auto* caption = new QLabel(label);
        caption->setObjectName(QString::fromLatin1(name));
        grid->addWidget(caption, r, 0);
        int c = 1;
        for (QWidget* w : widgets)
            grid->addWidget(w, r, c++);
    };
    {
        auto [p, g] = page(QStringLiteral("Град,мин."));
        edLat11 = edit(p, "edLat11");
        edLat12 = edit(p, "edLat12");
        edLon11 = edit(p, "edLon11");
        edLon12 = edit(p, "edLon12");
        cbLat1 = hemisphere(p, "cbLat1", "N", "S");
        cbLon1 = hemisphere(p, "cbLon1", "W", "E");
        row(g, 0, "lbLat1", QStringLiteral("Широта"), {cbLat1, edLat11, edLat12});
        row(g, 1, "lbLon1", QStringLiteral("Долгота"), {cbLon1, edLon11, edLon12});
    }
    {
        auto [p, g] = page(QStringLiteral("Град,мин,сек"));
        edLat21 = edit(p, "edLat21");
        edLat22 = edit(p, "edLat22");
        edLat23 = edit(p, "edLat23");
        edLon21 = edit(p, "edLon21");
        edLon22 = edit(p, "edLon22");
        edLon23 = edit(p, "edLon23");
        cbLat2 = hemisphere(p, "cbLat2", "N", "S");
        cbLon2 = hemisphere(p, "cbLon2", "W", "E");
        row(g, 0, "lbLat2", QStringLiteral("Широта"), {cbLat2, edLat21, edLat22, edLat23});
        row(g, 1, "lbLon2", QStringLiteral("Долгота"), {cbLon2, edLon21, edLon22, edLon23});
    }
    {
        auto [p, g] = page(QStringLiteral("Град."));
        edLat3 = edit(p, "edLat3");
        edLon3 = edit(p, "edLon3");
        cbLat3 = hemisphere(p, "cbLat3", "N", "S");
        cbLon3 = hemisphere(p, "cbLon3", "W", "E");
        row(g, 0, "lbLat3", QStringLiteral("Широта"), {cbLat3, edLat3});
        row(g, 1, "lbLon3", QStringLiteral("Долгота"), {cbLon3, edLon3});
    }
    // The default values are written before the connections below are made, so opening the panel
    // converts and announces nothing.
    busy_ = true;
    write(CoordPages());
    busy_ = false;
    for (QLineEdit* e : {edLat11, edLat12, edLon11, edLon12})
        connect(e, &QLineEdit::textChanged, this, [this] { cbLat1Change(); });
    for (QLineEdit* e : {edLat21, edLat22, edLat23, edLon21, edLon22, edLon23})
        connect(e, &QLineEdit::textChanged, this, [this] { cbLat2Change(); });
    for (QLineEdit* e : {edLat3, edLon3})
        connect(e, &QLineEdit::textChanged, this, [this] { cbLat3Change(); });
    for (QComboBox* c : {cbLat1, cbLon1})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { cbLat1Change(); });
    for (QComboBox* c : {cbLat2, cbLon2})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { cbLat2Change(); });
    for (QComboBox* c : {cbLat3, cbLon3})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { cbLat3Change(); });
}

// Gathers the raw texts and box indexes of the three pages, not just the visible one. A conversion
// function can then leave fields untouched, and write() puts them back as they were.
CoordPages CoordConverter::pages() const
{
    CoordPages p;
    p.edLat11 = edLat11->text();
    p.edLat12 = edLat12->text();
    p.edLon11 = edLon11->text();
    p.edLon12 = edLon12->text();
    p.cbLat1 = cbLat1->currentIndex();
    p.cbLon1 = cbLon1->currentIndex();
    p.edLat21 = edLat21->text();
    p.edLat22 = edLat22->text();
    p.edLat23 = edLat23->text();
    p.edLon21 = edLon21->text();
    p.edLon22 = edLon22->text();
    p.edLon23 = edLon23->text();
    p.cbLat2 = cbLat2->currentIndex();
    p.cbLon2 = cbLon2->currentIndex();
    p.edLat3 = edLat3->text();
    p.edLon3 = edLon3->text();
    p.cbLat3 = cbLat3->currentIndex();
    p.cbLon3 = cbLon3->currentIndex();
    return p;
}

void CoordConverter::write(const CoordPages& p)
{
    // setText() moves the cursor to the end even for an equal text. Skipping equal texts lets the
    // user go on typing in the middle of a field that the conversion left as it was.
    const auto set = [](QLineEdit* e, const QString& t) {
        if (e->text() != t)
            e->setText(t);
    };
    set(edLat11, p.edLat11);
    set(edLat12, p.edLat12);
    set(edLon11, p.edLon11);
    set(edLon12, p.edLon12);
    set(edLat21, p.edLat21);
    set(edLat22, p.edLat22);
    set(edLat23, p.edLat23);
    set(edLon21, p.edLon21);
    set(edLon22, p.edLon22);
    set(edLon23, p.edLon23);
    set(edLat3, p.edLat3);
    set(edLon3, p.edLon3);
    cbLat1->setCurrentIndex(p.cbLat1);
    cbLon1->setCurrentIndex(p.cbLon1);
    cbLat2->setCurrentIndex(p.cbLat2);
    cbLon2->setCurrentIndex(p.cbLon2);
    cbLat3->setCurrentIndex(p.cbLat3);
    cbLon3->setCurrentIndex(p.cbLon3);
}

// The common path of the three pages; `page` is the conversion function of the edited one and
// changes the copy `p`, not the widgets.
void CoordConverter::changed(CoordEntryResult (*page)(CoordPages&))
{
    // write() below changes fields of the other pages, and their signals come back here. Without
    // this return each would start a conversion of its own from a half-written set of fields.
    if (busy_)
        return;
    busy_ = true;
    CoordPages p = pages();
    const CoordEntryResult r = page(p);
    // An incomplete position is not written back, so a half-typed entry leaves the fields alone.
    // With the longitude read but the result not complete, entered is still emitted, so its
    // listeners must check for the latitude.
    if (r.complete())
        write(p);
    if (r.lon)
        emit entered(r);
    // Cleared after the signal, so a field changed by a directly connected slot does not start
    // another conversion.
    busy_ = false;
}

// Despite its name this serves the longitude fields and both hemisphere boxes of the first page
// too; the next two do the same for their pages.
void CoordConverter::cbLat1Change()
{
    changed(&fromPage1);
}

void CoordConverter::cbLat2Change()
{
    changed(&fromPage2);
}

void CoordConverter::cbLat3Change()
{
    changed(&fromPage3);
}

void CoordConverter::takePoint(double lon, double lat)
{
    // The latitude goes in silently, since at this moment the field beside it still holds the old
    // longitude. Going from latitude 10, longitude 20 to 30 and 40, a conversion here would work
    // on 30 and 20, a point nobody chose.
    busy_ = true;
    edLat3->setText(NumText(okr(lat)));
    busy_ = false;
    edLon3->setText(NumText(okr(lon)));  // the change converts the pair
}

}  // namespace corvane
