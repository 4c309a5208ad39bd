/*
 * Asks for a name and a colour. The hidden edColor text is the stored colour value: paint() writes
 * it together with the swatch, and colour() parses it back, so the picture and the number stay in
 * step. prepare() loads both before use, TeButton3Click() replaces the colour, and
 * TeButton1Click() checks and rewrites the name before it accepts.
 */
#include "geo/windows/tfmaddr.h"

#include "shell/windows/dialog_buttons.h"
#include "shell/windows/release_click.h"
#include "shell/drawing.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

TfmAddR::TfmAddR(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddR"));
    setWindowTitle(QStringLiteral("Маршрут"));
    auto* column = new QVBoxLayout(this);
    auto* l1 = new QLabel(QStringLiteral("Имя маршрута:"), this);
    l1->setObjectName(QStringLiteral("Label1"));
    column->addWidget(l1);
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(256);
    column->addWidget(edName);
    auto* l2 = new QLabel(QStringLiteral("Цвет маршрута:"), this);
    l2->setObjectName(QStringLiteral("Label2"));
    column->addWidget(l2);
    auto* row = new QHBoxLayout;
    pic = new QLabel(this);
    pic->setObjectName(QStringLiteral("pic"));
    pic->setFixedSize(64, 20);
    pic->setFrameShape(QFrame::Box);
    // The swatch takes a click like a button.
    connect(new ReleaseClick(pic), &ReleaseClick::clicked, this, [this] { TeButton3Click(); });
    row->addWidget(pic);
    TeButton3 = new QPushButton(QStringLiteral("Цвет"), this);
    TeButton3->setObjectName(QStringLiteral("TeButton3"));
    row->addWidget(TeButton3);
    row->addStretch(1);
    column->addLayout(row);
    edColor = new QLineEdit(this);
    edColor->setObjectName(QStringLiteral("edColor"));
    edColor->hide();
    lbRefused = new QLabel(this);
    lbRefused->setObjectName(QStringLiteral("lbRefused"));
    lbRefused->setStyleSheet(QStringLiteral("color: #b00000"));
    lbRefused->hide();
    column->addWidget(lbRefused);
    std::tie(TeButton1, TeButton2)
        = addDialogButtons(this, column, "TeButton1", QStringLiteral("OK"), "TeButton2", QStringLiteral("Отмена"));
    connect(TeButton3, &QPushButton::clicked, this, [this] { TeButton3Click(); });
    connect(TeButton1, &QPushButton::clicked, this, [this] { TeButton1Click(); });
    connect(TeButton2, &QPushButton::clicked, this, &QDialog::reject);
    connect(edName, &QLineEdit::textChanged, lbRefused, &QWidget::hide);
    chooser_ = [this](QColor& c) { return chooseColourInDialog(this, c); };
    // Needs pic and edColor, so it comes after they are built. It leaves "0" in edColor, so
    // colour() has a number to parse even without prepare().
    paint(0);
}

void TfmAddR::paint(qint32 colour)
{
    QImage swatch(pic->width(), pic->height(), QImage::Format_ARGB32);
    draw_pic(swatch, quint32(colour));
    pic->setPixmap(QPixmap::fromImage(swatch));
    // Decimal text of 0x00BBGGRR: pure red, 0x000000FF, is kept as "255", and pure blue,
    // 0x00FF0000, as "16711680".
    edColor->setText(QString::number(colour));
}

void TfmAddR::prepare(qint32 colour, const QString* name)
{
    paint(colour);
    if (name)
        edName->setText(*name);
    // Hidden explicitly because setText() with an unchanged name emits no textChanged, and a null
    // name skips it altogether.
    lbRefused->hide();
}

qint32 TfmAddR::colour() const
{
    return edColor->text().toInt();
}

QString TfmAddR::name() const
{
    return edName->text();
}

void TfmAddR::TeButton3Click()
{
    QColor c = bgrToColor(quint32(colour()));
    // The chooser starts from the current colour and overwrites c. If it answers false, the
    // swatch, edColor and listeners are left alone.
    if (!chooser_ || !chooser_(c))
        return;
    const qint32 bgr = qint32(colorToBgr(c));
    // Painted before the signal, so a slot that calls colour() already gets the new value.
    paint(bgr);
    emit colourPicked(bgr);
}

void TfmAddR::TeButton1Click()
{
    QString n = name();
    if (n.isEmpty())
        return;
    if (n.contains(QLatin1Char('|'))) {
        lbRefused->setText(QStringLiteral("Имя не может содержать символ \"|\""));
        lbRefused->show();
        return;
    }
    // replace_quot
    n.replace(QLatin1Char('\''), QLatin1Char('"'));
    // Written back because name() reads the edit: Road 'A' is returned to the caller as Road "A".
    edName->setText(n);
    accept();
}

}  // namespace corvane
