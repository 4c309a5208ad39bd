/*
 * Edits a bookmark on three tab pages whose indices equal the values of Kind, so the pages must be
 * added in that order. A prepare method resets the dialog and fills it; OK checks the page in
 * front and sets kind_, by which resultName and resultComment choose the controls to read. Picking
 * a sign group rebuilds its pictures and drops the chosen sign, so a sign is always chosen after
 * its group. A new photo waits as bytes in photo_ until the caller takes it.
 */
#include "geo/windows/tfmaddp.h"

#include "geo/bookmark_edit.h"
#include "geo/bookmark_layer.h"
#include "geo/bookmark_node.h"
#include "shell/language.h"
#include "shell/message_balloon.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

namespace {

// A cell is the 64-pixel picture with one pixel of frame showing on each side.
constexpr int kCell = 66;
constexpr int kSignSize = 64;

// imgFrame's picture: the selection frame of a sign cell.
QPixmap framePicture()
{
    QPixmap p(kCell, kCell);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QPen(QColor(0xd0, 0x20, 0x20), 2));
    // The two-pixel pen is centred on the outline, so the rectangle from 1 to 65 paints up to the
    // pixmap's edges, pixels 0 to 65.
    g.drawRect(1, 1, kCell - 2, kCell - 2);
    return p;
}

QLineEdit* lineEdit(QWidget* parent, const char* name, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

}  // namespace

TfmAddP::TfmAddP(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddP"));
    setWindowTitle(QStringLiteral("Закладка"));
    setFixedSize(372, 506);
    auto* column = new QVBoxLayout(this);
    pgr = new QTabWidget(this);
    pgr->setObjectName(QStringLiteral("pgr"));
    column->addWidget(pgr, 1);

    {
        auto* page = new QWidget(pgr);
        auto* form = new QFormLayout(page);
        edName = lineEdit(page, "edName");
        edName->setMaxLength(256);
        edCrd = lineEdit(page, "edCrd", true);
        edRadius = lineEdit(page, "edRadius");
        memo = new QPlainTextEdit(page);
        memo->setObjectName(QStringLiteral("memo"));
        Image1 = new QLabel(page);
        Image1->setObjectName(QStringLiteral("Image1"));
        Image1->setFixedSize(320, 240);
        Image1->setScaledContents(true);
        Image1->setFrameShape(QFrame::StyledPanel);
        Image1->setCursor(Qt::PointingHandCursor);
        Image1->setToolTip(QStringLiteral("Выберите файл с фото..."));
        // A QLabel has no clicked signal, so presses on the photo are caught in eventFilter.
        Image1->installEventFilter(this);
        form->addRow(QStringLiteral("Имя закладки:"), edName);
        form->addRow(QStringLiteral("Координаты:"), edCrd);
        form->addRow(QStringLiteral("Радиус, м:"), edRadius);
        form->addRow(memo);
        form->addRow(Image1);
        pgr->addTab(page, QStringLiteral("Простая закладка"));
    }
    {
        auto* page = new QWidget(pgr);
        auto* box = new QVBoxLayout(page);
        auto* caption = new QLabel(QStringLiteral("Набор знаков:"), page);
        caption->setObjectName(QStringLiteral("lbSigns"));
        box->addWidget(caption);
        cbSigns = new QComboBox(page);
        cbSigns->setObjectName(QStringLiteral("cbSigns"));
        cbSigns->addItems({QStringLiteral("Предупреждающие"), QStringLiteral("Запрещающие"),
                           QStringLiteral("Предписывающие"), QStringLiteral("Приоритета"),
                           QStringLiteral("Сервиса"), QStringLiteral("Информационные указатели"),
                           QStringLiteral("Дополнение"), QStringLiteral("Средства регулирования")});
        // Filling an empty combo box selects its first item. Going back to -1 makes the first pick
        // count as a change for every group, and doing it before the connect below keeps the
        // handler from running during construction.
        cbSigns->setCurrentIndex(-1);
        box->addWidget(cbSigns);
        sbSigns = new QScrollArea(page);
        sbSigns->setObjectName(QStringLiteral("sbSigns"));
        // The box keeps the size RefreshImages computes for it, and the area scrolls over it.
        sbSigns->setWidgetResizable(false);
        box->addWidget(sbSigns, 1);
        pgr->addTab(page, QStringLiteral("Дорожный знак"));
        connect(cbSigns, &QComboBox::currentIndexChanged, this, [this] { cbSignsChange(); });
    }
    {
        auto* page = new QWidget(pgr);
        auto* form = new QFormLayout(page);
        edName2 = lineEdit(page, "edName2");
        // Leaves room for the prefix that cameraRowName adds, so that the full name keeps to the
        // 256 characters of a plain one.
        edName2->setMaxLength(256 - kCameraPrefixLength);
        edCrd2 = lineEdit(page, "edCrd2", true);
        Memo2 = new QPlainTextEdit(page);
        Memo2->setObjectName(QStringLiteral("Memo2"));
        form->addRow(QStringLiteral("Имя камеры:"), edName2);
        form->addRow(QStringLiteral("Координаты:"), edCrd2);
        form->addRow(QStringLiteral("Линк:"), Memo2);
        pgr->addTab(page, QStringLiteral("WEB-камера"));
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btOk = new QPushButton(QStringLiteral("OK"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    column->addLayout(buttons);
    connect(btOk, &QPushButton::clicked, this, [this] { TeButton1Click(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { TeButton2Click(); });
}

// Also undoes what prepareGroup disabled, so each prepare method calls it first. The radius and
// position are left to those methods, and the sign group with its pictures stays as it was.
void TfmAddP::resetValues()
{
    groupMode_ = false;
    kind_ = Plain;
    edName->clear();
    edName2->clear();
    memo->clear();
    Memo2->clear();
    clearPhoto();
    for (int i = 0; i < pgr->count(); ++i)
        pgr->setTabEnabled(i, true);
    edRadius->setEnabled(true);
    memo->setEnabled(true);
    Image1->setEnabled(true);
    pgr->setCurrentIndex(0);
}

// Forgets the picture shown and the bytes together, so hasNewPhoto is false afterwards.
void TfmAddP::clearPhoto()
{
    Image1->clear();
    photoChosen_ = false;
    photo_.clear();
}

void TfmAddP::prepareNew(const QString& crdText, int radius)
{
    resetValues();
    edCrd->setText(crdText);
    edCrd2->setText(crdText);
    edRadius->setText(QString::number(radius));
}

// The kind is read from the name: camera first, then road sign. A sign name whose group is out of
// range is shown as a plain bookmark.
void TfmAddP::prepareEdit(const QString& crdText, const QString& name, const QString& comment, int radius,
                          const QImage& photo)
{
    resetValues();
    edCrd->setText(crdText);
    edCrd2->setText(crdText);
    edRadius->setText(QString::number(radius));
    int group = 0;
    int sign = 0;
    if (isWebCamera(name)) {
        kind_ = Camera;
        edName2->setText(cameraName(name));
        Memo2->setPlainText(comment);
        pgr->setCurrentIndex(Camera);
    } else if (roadSign(name, &group, &sign) && group >= 0 && group < kSignGroups) {
        kind_ = RoadSign;
        pgr->setCurrentIndex(RoadSign);
        // The combo box signals only a real change, so for the same group the pictures are rebuilt
        // directly. Either way sign_ is back at -1 before chooseSign runs; an index outside the
        // group leaves it there, and OK then waits for a pick.
        if (cbSigns->currentIndex() != group)
            cbSigns->setCurrentIndex(group);  // lays the pictures out
        else
            RefreshImages();
        chooseSign(sign);
    } else {
        edName->setText(name);
        memo->setPlainText(comment);
        // The stored photo is only displayed; photoChosen_ stays false, so it is not reported as a
        // new one.
        if (!photo.isNull())
            Image1->setPixmap(QPixmap::fromImage(photo));
    }
}

void TfmAddP::prepareGroup(const QString& name)
{
    resetValues();
    // Set after resetValues, which clears it. It makes OK demand a valid group name.
    groupMode_ = true;
    edCrd->setText(QStringLiteral("***"));
    edName->setText(name);
    // A group has no radius: nothing of the last bookmark shown stays.
    edRadius->clear();
    edRadius->setEnabled(false);
    memo->setEnabled(false);
    Image1->setEnabled(false);
    pgr->setTabEnabled(RoadSign, false);
    pgr->setTabEnabled(Camera, false);
}

// An incomplete page leaves the dialog open. The kind comes from the page in front, not from the
// one prepared, so editing can turn a bookmark into another kind. The radius is not tested here,
// as resultRadius has a fallback.
void TfmAddP::TeButton1Click()
{
    switch (pgr->currentIndex()) {
    case Plain:
        if (edName->text().isEmpty() || (groupMode_ && !validGroupName(edName->text())))
            return;
        kind_ = Plain;
        break;
    case RoadSign:
        if (cbSigns->currentIndex() < 0 || sign_ < 0)
            return;
        kind_ = RoadSign;
        signGroup_ = cbSigns->currentIndex();
        break;
    case Camera:
        if (edName2->text().isEmpty() || Memo2->toPlainText().isEmpty())
            return;
        kind_ = Camera;
        break;
    default:
        return;
    }
    accept();
}

void TfmAddP::TeButton2Click()
{
    clearPhoto();
    reject();
}

// The size is checked before anything is read, and a file of exactly kMaxPhotoBytes passes. On
// either failure the photo chosen earlier stays. The file's bytes are kept as read, and decoding
// them serves only the preview.
bool TfmAddP::choosePhoto(const QString& fileName)
{
    QFile file(fileName);
    const qint64 size = QFileInfo(fileName).size();
    if (size > kMaxPhotoBytes) {
        if (balloon_)
            balloon_->ask(restr(968), photoTooLargeText(fileName, size), BalloonKind::Warning, BalloonButtons::Ok);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly))
        return false;
    photo_ = file.readAll();
    photoChosen_ = true;
    QImage image;
    if (image.loadFromData(photo_))
        Image1->setPixmap(QPixmap::fromImage(image));
    else
        Image1->clear();  // stored, shown empty
    return true;
}

void TfmAddP::cbSignsChange()
{
    signGroup_ = cbSigns->currentIndex();
    RefreshImages();
}

// Lays out the current group's signs five to a row; without a group the area stays empty.
void TfmAddP::RefreshImages()
{
    sign_ = -1;
    frames_.clear();
    images_.clear();
    // takeWidget hands ownership back, so the old box is deleted here and its labels go with it.
    // The two vectors pointing at those labels are emptied first.
    delete sbSigns->takeWidget();
    signBox_ = nullptr;
    const int group = cbSigns->currentIndex();
    if (group < 0 || group >= kSignGroups)
        return;
    const int count = kSignsInGroup[group];
    signBox_ = new QWidget;
    // Rounds up: 12 signs give (12 + 4) / 5 = 3 rows and a box of 334 by 202 pixels.
    const int rows = (count + 4) / 5;
    signBox_->resize(5 * kCell + 4, rows * kCell + 4);
    const QPixmap frame = framePicture();
    for (int i = 1; i <= count; ++i) {
        // Columns run from 1 to 5 and rows from 0. Sign 7 falls in column 2, row 1, with its frame
        // at 68, 68 and its picture at 69, 69; sign 10 falls in column 5, not 0.
        const int c = i % 5 == 0 ? 5 : i % 5;
        const int r = (i - 1) / 5;
        auto* f = new QLabel(signBox_);
        f->setGeometry(kCell * c - 64, kCell * r + 2, kCell, kCell);
        f->setPixmap(frame);
        // Hidden explicitly, so that it stays hidden when the box is shown.
        f->hide();
        auto* picture = new QLabel(signBox_);
        picture->setObjectName(QStringLiteral("sign%1").arg(i - 1));
        picture->setGeometry(kCell * c - 63, kCell * r + 3, kSignSize, kSignSize);
        // The zero-based number by which eventFilter recognises a sign's label.
        picture->setProperty("signIndex", i - 1);
        // Without a picture source or picture the label stays blank but can still be chosen.
        const QImage image = signs_ ? signs_->sign(group, i - 1, kSignSize) : QImage();
        if (!image.isNull()) {
            QPixmap cell(kSignSize, kSignSize);
            cell.fill(Qt::transparent);
            QPainter g(&cell);
            // Centres the image in the 64-pixel cell: 64 by 40 is drawn at 0, 12. Halves go to the
            // even number in the default rounding mode, so a width of 61 gives 1.5 and then 2.
            g.drawImage(int(std::nearbyint(32 - image.width() / 2.0)), int(std::nearbyint(32 - image.height() / 2.0)),
                        image);
            g.end();
            picture->setPixmap(cell);
        }
        picture->installEventFilter(this);
        frames_.push_back(f);
        images_.push_back(picture);
    }
    // The scroll area takes ownership of the box. It is handed over last, with its size set and
    // its labels in place.
    sbSigns->setWidget(signBox_);
}

// An index outside the current pictures changes nothing. Otherwise one frame at most is visible,
// placed under its picture so that only its rim shows.
void TfmAddP::chooseSign(int index)
{
    if (index < 0 || index >= int(images_.size()))
        return;
    for (QLabel* f : frames_)
        f->hide();
    frames_[size_t(index)]->show();
    frames_[size_t(index)]->stackUnder(images_[size_t(index)]);
    sign_ = index;
}

// Handles presses on the photo and on the sign labels and consumes them; other events go on to
// QDialog.
bool TfmAddP::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // The filter sees the press before the label itself does, so the disabled state set for a
        // group has to be tested here.
        if (watched == Image1 && Image1->isEnabled()) {
            const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Выберите файл с фото..."),
                                                              QString(), QStringLiteral("JPEG (*.jpg *.jpeg)"));
            if (!file.isEmpty())
                choosePhoto(file);
            return true;
        }
        // A widget without this property returns an invalid QVariant, which tells other watched
        // widgets from signs.
        const QVariant index = watched->property("signIndex");
        if (index.isValid()) {
            chooseSign(index.toInt());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Follows kind_, which OK sets; a sign's name is composed from its group and number.
QString TfmAddP::resultName() const
{
    switch (kind_) {
    case RoadSign:
        return signName(signGroup_, sign_);
    case Camera:
        return cameraRowName(edName2->text());
    default:
        return edName->text();
    }
}

// Spaces around the number are allowed: " 50 " gives 50, while "12.5" or the empty field of a
// group gives the fallback. The range is not limited, so -5 comes back as entered.
int TfmAddP::resultRadius(int fallback) const
{
    bool ok = false;
    const int r = edRadius->text().trimmed().toInt(&ok);
    return ok ? r : fallback;
}

// Text left in either memo is not returned for a sign, as only the page of the accepted kind
// counts.
QString TfmAddP::resultComment() const
{
    switch (kind_) {
    case Plain:
        return memo->toPlainText();
    case Camera:
        return Memo2->toPlainText();
    default:
        return QString();
    }
}

}  // namespace corvane
