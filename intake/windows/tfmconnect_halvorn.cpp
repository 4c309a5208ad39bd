/*
 * Builds one non-modal dialog that serves two stages of a link: waiting for the connection and
 * answering a coordinate request. showConnecting and showRequest pick the stage by hiding or
 * showing the same group of widgets and then bring the window forward. The two buttons only emit a
 * signal and hide the dialog, so the receiver of the signals does the work and the edits keep
 * their text.
 */
#include "intake/windows/tfmconnect_halvorn.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

TfmConnect_halvorn::TfmConnect_halvorn(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmConnect_halvorn"));
    setWindowTitle(QStringLiteral("Halvorn"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(200, 163);
    Image1->setAlignment(Qt::AlignCenter);
    layout->addWidget(Image1, 0, Qt::AlignHCenter);

    lb1 = new QLabel(QStringLiteral("Установите нужную позицию карты в центр"), this);
    lb1->setObjectName(QStringLiteral("lb1"));
    lb2 = new QLabel(QStringLiteral("экрана и нажмите \"Передать координаты\""), this);
    lb2->setObjectName(QStringLiteral("lb2"));
    layout->addWidget(lb1);
    layout->addWidget(lb2);

    auto* row = new QHBoxLayout;
    lb3 = new QLabel(QStringLiteral("Объект:"), this);
    lb3->setObjectName(QStringLiteral("lb3"));
    edObj = new QLineEdit(this);
    edObj->setObjectName(QStringLiteral("edObj"));
    edPar = new QLineEdit(this);
    edPar->setObjectName(QStringLiteral("edPar"));
    row->addWidget(lb3);
    row->addWidget(edObj);
    row->addWidget(edPar);
    layout->addLayout(row);

    auto* buttons = new QHBoxLayout;
    btCoords = new QPushButton(QStringLiteral("Передать коордитаны"), this);
    btCoords->setObjectName(QStringLiteral("btCoords"));
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    // With auto-default off on both buttons, Enter in one of the edits presses neither of them.
    btCoords->setAutoDefault(false);
    btCancel->setAutoDefault(false);
    buttons->addWidget(btCoords);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);

    // Text that is not a number goes out as 0, because toInt returns 0 on failure; " 12 " goes out
    // as 12. The signal precedes hide, so a directly connected slot runs while the window is still
    // visible.
    connect(btCoords, &QPushButton::clicked, this, [this] {
        emit coordsClicked(edObj->text().trimmed().toInt(), edPar->text().trimmed().toInt());
        hide();
    });
    connect(btCancel, &QPushButton::clicked, this, [this] {
        emit cancelClicked();
        hide();
    });
}

void TfmConnect_halvorn::showCoordControls(bool shown)
{
    // The globe and Cancel are not in this list, so they stay on screen in both stages.
    for (QWidget* w : std::initializer_list<QWidget*>{lb1, lb2, lb3, edObj, edPar, btCoords})
        w->setVisible(shown);
}

void TfmConnect_halvorn::present()
{
    // show does nothing for a window that is already visible, so raise and activateWindow are
    // needed when a second request comes in.
    show();
    raise();
    activateWindow();
}

void TfmConnect_halvorn::showConnecting()
{
    showCoordControls(false);
    present();
}

void TfmConnect_halvorn::showRequest(int object, int partition)
{
    edObj->setText(QString::number(object));
    edPar->setText(QString::number(partition));
    showCoordControls(true);
    present();
}

void TfmConnect_halvorn::setGlobe(const QImage& frame)
{
    Image1->setPixmap(QPixmap::fromImage(frame));
    // repaint draws the frame at once instead of leaving it to the next pass of the event loop.
    Image1->repaint();
}

QString TfmConnect_halvorn::objectText() const { return edObj->text(); }

QString TfmConnect_halvorn::partitionText() const { return edPar->text(); }

}  // namespace corvane
