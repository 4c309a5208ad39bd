/*
 * Builds the buttons, menu and status lamp of the Halvorn link and holds them through guarded
 * pointers. The buttons and the panel are made without a parent, so whoever takes them in may
 * delete them first, and the methods allow for that. Presses of the link button go out through
 * linkClicked and menu choices through the public actions; the lamp's state comes in through
 * put_net, which shows what netPicture draws.
 */
#include "intake/windows/halvorn_controls.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace corvane {

QImage HalvornControls::netPicture(int image)
{
    // 0 off, 1 connected, 2 writing, 3 reading, 4 writing and reading.
    static const QColor fill[] = {QColor(0x90, 0x90, 0x90), QColor(0x20, 0xB0, 0x20), QColor(0xE0, 0x40, 0x30),
                                  QColor(0x30, 0x70, 0xE0), QColor(0xE0, 0xA0, 0x20)};
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the corners around the circle must be cleared.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    // Numbers out of range take the nearest lamp: 7 is drawn as 4, -1 as 0.
    p.setBrush(fill[std::clamp(image, 0, 4)]);
    // The pen reaches half a pixel beyond the outline: the lamp covers 1 to 15 and leaves one
    // pixel free at each edge.
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    return img;
}

HalvornControls::HalvornControls(bool showAll, bool labels, QObject* parent) : QObject(parent)
{
    auto* bt = new QToolButton;
    bt->setObjectName(QStringLiteral("btHalvorn"));
    bt->setText(QStringLiteral("Работа с Halvorn"));
    bt->setCheckable(true);
    bt->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btHalvorn_ = bt;
    // clicked, unlike toggled, is not emitted by setChecked, so setting the button from code does
    // not emit linkClicked.
    connect(bt, &QToolButton::clicked, this, &HalvornControls::linkClicked);

    auto* options = new QToolButton;
    options->setObjectName(QStringLiteral("btHalvornOptions"));
    options->setText(QStringLiteral("..."));
    options->setToolTip(QStringLiteral("Halvorn"));
    btHalvornOptions_ = options;

    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("paNET"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    imgNet_ = new QLabel(panel);
    imgNet_->setObjectName(QStringLiteral("imgNet"));
    imgNet_->setFixedSize(16, 16);
    layout->addWidget(imgNet_);
    paNET_ = panel;

    pmHalvorn_ = new QMenu(options);
    pmHalvorn_->setObjectName(QStringLiteral("pmHalvorn"));
    const auto item = [this](const char* name, const QString& text) {
        QAction* a = pmHalvorn_->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    itViewAllHalvorn = item("itViewAllHalvorn", QStringLiteral("Показать все объекты"));
    itMemAllHalvorn = item("itMemAllHalvorn", QStringLiteral("Подписать объекты"));
    itKvitAllHalvorn = item("itKvitAllHalvorn", QStringLiteral("Квитировать все"));
    pmHalvorn_->addSeparator();
    itSetHalvorn = item("itSetHalvorn", QStringLiteral("Настройки Halvorn"));
    itViewAllHalvorn->setCheckable(true);
    itMemAllHalvorn->setCheckable(true);
    itViewAllHalvorn->setChecked(showAll);
    itMemAllHalvorn->setChecked(labels);
    connect(options, &QToolButton::clicked, this, [this] {
        if (btHalvornOptions_ && pmHalvorn_)
            pmHalvorn_->popup(btHalvornOptions_->mapToGlobal(QPoint(0, btHalvornOptions_->height())));
    });
}

HalvornControls::~HalvornControls()
{
    // Widgets already deleted by their parent read as null here, and deleting null does nothing.
    // The lamp's label goes with its panel.
    delete pmHalvorn_.data();
    delete btHalvorn_.data();
    delete btHalvornOptions_.data();
    delete paNET_.data();
}

QList<QWidget*> HalvornControls::rowWidgets() const
{
    return {btHalvorn_.data(), btHalvornOptions_.data(), paNET_.data()};
}

void HalvornControls::setShown(bool shown)
{
    // Show them only once they have a parent: a widget without one would come up as a window of
    // its own.
    for (QWidget* w : rowWidgets())
        if (w)
            w->setVisible(shown);
}

void HalvornControls::put_net(int image)
{
    if (imgNet_)
        imgNet_->setPixmap(QPixmap::fromImage(netPicture(image)));
}

}  // namespace corvane
