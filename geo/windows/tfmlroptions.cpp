#include "geo/windows/tfmlroptions.h"

#include "shell/windows/dialog_buttons.h"
#include "shell/windows/release_click.h"
#include "shell/drawing.h"
#include "shell/settings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

QComboBox* selector(QWidget* parent, const char* name, const QStringList& items, int current)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    c->setCurrentIndex(current);
    return c;
}

QStringList widthItems()
{
    return {QStringLiteral("1/4 pt"), QStringLiteral("1/2 pt"),   QStringLiteral("3/4 pt"),
            QStringLiteral("1 pt"),   QStringLiteral("1 1/2 pt"), QStringLiteral("2 1/4 pt"),
            QStringLiteral("3 pt"),   QStringLiteral("4 1/2 pt"), QStringLiteral("6 pt")};
}

QStringList styleItems()
{
    return {QStringLiteral("Solid"),         QStringLiteral("Dash"),
            QStringLiteral("Dot"),           QStringLiteral("Dash Dot"),
            QStringLiteral("Dash Dot Dot"),  QStringLiteral("Long Dash"),
            QStringLiteral("Long Dash Dot"), QStringLiteral("Long Dash Dot Dot"),
            QStringLiteral("More Styles")};
}

QStringList transparencyItems()
{
    QStringList out{QStringLiteral("Нет")};
    for (int i = 1; i <= 10; ++i)
        out << QStringLiteral("%1%").arg(i * 10);
    return out;
}

}  // namespace

TfmLROptions::TfmLROptions(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmLROptions"));
    setWindowTitle(QStringLiteral("Настройки"));
    auto* column = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto* lNew = new QLabel(QStringLiteral("Новый:"), this);
    lNew->setObjectName(QStringLiteral("Label1"));
    auto* lLaid = new QLabel(QStringLiteral("Проложенные:"), this);
    lLaid->setObjectName(QStringLiteral("Label2"));
    grid->addWidget(lNew, 0, 0);
    grid->addWidget(lLaid, 0, 1);
    pic = new QLabel(this);
    pic->setObjectName(QStringLiteral("pic"));
    pic->setFixedSize(64, 20);
    pic->setFrameShape(QFrame::Box);
    connect(new ReleaseClick(pic), &ReleaseClick::clicked, this, [this] { picClick(); });
    grid->addWidget(pic, 1, 0);
    spM2 = selector(this, "spM2", widthItems(), 2);
    spM1 = selector(this, "spM1", widthItems(), 2);
    sps2 = selector(this, "sps2", styleItems(), 0);
    sps1 = selector(this, "sps1", styleItems(), 0);
    spt2 = selector(this, "spt2", transparencyItems(), 0);
    spt1 = selector(this, "spt1", transparencyItems(), 0);
    grid->addWidget(spM2, 2, 0);
    grid->addWidget(spM1, 2, 1);
    grid->addWidget(sps2, 3, 0);
    grid->addWidget(sps1, 3, 1);
    grid->addWidget(spt2, 4, 0);
    grid->addWidget(spt1, 4, 1);
    column->addLayout(grid);
    std::tie(TeButton1, TeButton2)
        = addDialogButtons(this, column, "TeButton1", QStringLiteral("ОК"), "TeButton2", QStringLiteral("Закрыть"));
    connect(TeButton1, &QPushButton::clicked, this, [this] { TeButton1Click(); });
    connect(TeButton2, &QPushButton::clicked, this, &QDialog::reject);
    chooser_ = [this](QColor& c) { return chooseColourInDialog(this, c); };
}

void TfmLROptions::attach(Settings* settings)
{
    settings_ = settings;
}

void TfmLROptions::showEvent(QShowEvent* e)
{
    FormShow();
    QDialog::showEvent(e);
}

void TfmLROptions::FormShow()
{
    if (!settings_)
        return;
    QImage swatch(pic->width(), pic->height(), QImage::Format_ARGB32);
    draw_pic(swatch, quint32(settings_->newRouteColor));
    pic->setPixmap(QPixmap::fromImage(swatch));
    pic->setProperty("colour", settings_->newRouteColor);
}

void TfmLROptions::picClick()
{
    if (!settings_)
        return;
    QColor c = bgrToColor(quint32(settings_->newRouteColor));
    if (!chooser_ || !chooser_(c))
        return;
    settings_->newRouteColor = qint32(colorToBgr(c));
    FormShow();
    emit settingsChanged();
}

void TfmLROptions::TeButton1Click()
{
    if (settings_) {
        settings_->routeWidth = spM1->currentIndex();
        settings_->newRouteWidth = spM2->currentIndex();
        settings_->routeStyle = quint8(sps1->currentIndex());
        settings_->routeAlpha = quint8(spt1->currentIndex());
        settings_->newRouteStyle = quint8(sps2->currentIndex());
        settings_->newRouteAlpha = quint8(spt2->currentIndex());
        emit settingsChanged();
    }
    accept();
}

}  // namespace corvane
