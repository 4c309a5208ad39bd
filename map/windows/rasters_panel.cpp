/*
 * Builds the panel's two tabs and offers small methods that switch its widgets between idle,
 * running and paused looks. The constructor fills the host, builds both pages, sets the first key
 * colour and only then connects its own signals, since those steps touch widgets the pages create.
 * Qt's parent tree owns the widgets; the public members merely point to them. Line numbers from
 * checkedLines and selectedLine are rows of the list last given to setRasterLines. A gluing is
 * shown as started, then part by part, then ended; a cut is switched with showCutRunning and
 * showCutPaused.
 */
#include "map/windows/rasters_panel.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "map/windows/area_corner_rows.h"
#include "map/windows/named_widget.h"

namespace corvane {

RastersPanel::RastersPanel(QWidget* host) : QWidget(host)
{
    setObjectName(QStringLiteral("rastersPanel"));
    // A host without a layout gets a vertical one; an existing layout is reused, because Qt
    // refuses a second layout on a widget.
    auto* hostLayout = host->layout() ? host->layout() : new QVBoxLayout(host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->addWidget(this);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);
    paGlueCaptionBtn = named<QToolButton>(this, "paGlueCaptionBtn");
    paGlueCaptionBtn->setCheckable(true);
    paGlueCaptionBtn->setAutoRaise(true);
    paGlueCaptionBtn->setText(QStringLiteral("Закрепить"));
    paGlueCaptionBtn->setToolTip(QStringLiteral("Закрепить панель"));
    auto* pinRow = new QHBoxLayout;
    pinRow->addStretch(1);
    pinRow->addWidget(paGlueCaptionBtn);
    top->addLayout(pinRow);
    pages = named<QTabWidget>(this, "pcRastrs");
    top->addWidget(pages);

    buildGluePage();
    buildBindPage();

    refresh_user_color_alpha(qRgba(255, 255, 255, 255));
    // The radio buttons were set before any connection existed, so their enabled state has to be
    // worked out once by hand.
    syncAlphaChoices();
    // rb1Rastrs and rb2Rastrs exclude each other, so a switch either way toggles rb1Rastrs and one
    // connection is enough.
    connect(rb1Rastrs, &QRadioButton::toggled, this, [this] { syncAlphaChoices(); });
    connect(spLevel1, &QSpinBox::valueChanged, this, [this] { keepLevelsOrdered(true); });
    connect(spLevel2, &QSpinBox::valueChanged, this, [this] { keepLevelsOrdered(false); });
}

// The page "Склейка": an area glued from the tiles into one raster.
void RastersPanel::buildGluePage()
{
    auto* glue = new QWidget(pages);
    glue->setObjectName(QStringLiteral("tsGlue"));
    auto* g = new QVBoxLayout(glue);
    chSelect = named<QCheckBox>(glue, "chSelect", QStringLiteral("Выделение участка курсором"));
    g->addWidget(chSelect);
    auto* corners = new QFormLayout;
    const AreaCornerRows area = addAreaCornerRows(
        glue, corners,
        {"edPlat1", "edPlon1", "edPlat2", "edPlon2", "lbPlat1", "lbPlon1", "lbPlat2", "lbPlon2", "TeButton3",
         "TeButton4"},
        false);
    edPlat1 = area.lat1;
    edPlon1 = area.lon1;
    edPlat2 = area.lat2;
    edPlon2 = area.lon2;
    TeButton3 = area.take1;
    TeButton4 = area.take2;
    g->addLayout(corners);
    btDelPoints = named<QPushButton>(glue, "btDelPoints", QStringLiteral("Удалить намеченные точки"));
    g->addWidget(btDelPoints);
    chOzi = named<QCheckBox>(glue, "chOzi", QStringLiteral("Создать файл привязки OziExplorer"));
    chFrag = named<QCheckBox>(glue, "chFrag",
                              QStringLiteral("Разбивать склеиваемый растр на части (для больших растров)"));
    g->addWidget(chOzi);
    g->addWidget(chFrag);
    TeButton22 = named<QPushButton>(glue, "TeButton22", QStringLiteral("Склеить и сохранить растр"));
    g->addWidget(TeButton22);
    pbGlue = named<QProgressBar>(glue, "pbGlue");
    pbGlue->hide();
    g->addWidget(pbGlue);
    btStop = named<QPushButton>(glue, "btStop", QStringLiteral("Прервать склеивание растров"));
    btStop->hide();
    g->addWidget(btStop);
    g->addStretch(1);
    pages->addTab(glue, QStringLiteral("Склейка"));
}

// The page "Привязка": map files bound and cut into tiles.
void RastersPanel::buildBindPage()
{
    auto* cut = new QWidget(pages);
    cut->setObjectName(QStringLiteral("tsRastrs"));
    auto* c = new QVBoxLayout(cut);
    auto* folderRow = new QHBoxLayout;
    edMapFolder = named<QLineEdit>(cut, "edMapFolder");
    edMapFolder->setReadOnly(true);
    btBrowseMaps = named<QPushButton>(cut, "btBrowseMaps", QStringLiteral("..."));
    btBrowseMaps->setToolTip(QStringLiteral("Выбрать папку с map-файлами"));
    folderRow->addWidget(edMapFolder, 1);
    folderRow->addWidget(btBrowseMaps);
    c->addLayout(folderRow);
    auto* selRow = new QHBoxLayout;
    btSelectAllRastrs = named<QPushButton>(cut, "btSelectAllRastrs", QStringLiteral("Все"));
    btSelectAllRastrs->setToolTip(QStringLiteral("Выделить все файлы"));
    btUnSelectAllRastrs = named<QPushButton>(cut, "btUnSelectAllRastrs", QStringLiteral("Ничего"));
    btUnSelectAllRastrs->setToolTip(QStringLiteral("Отменить выделение всех файлов"));
    btInverseAllRastrs = named<QPushButton>(cut, "btInverseAllRastrs", QStringLiteral("Инверсия"));
    btInverseAllRastrs->setToolTip(QStringLiteral("Инвертировать выделение всех файлов"));
    btLookRastr = named<QPushButton>(cut, "btLookRastr", QStringLiteral("Перейти"));
    btLookRastr->setToolTip(QStringLiteral("Перейти к участку выбранного растра"));
    for (QPushButton* b : {btSelectAllRastrs, btUnSelectAllRastrs, btInverseAllRastrs, btLookRastr})
        selRow->addWidget(b);
    c->addLayout(selRow);
    lvRastrs = named<QTreeWidget>(cut, "lvRastrs");
    lvRastrs->setColumnCount(1);
    lvRastrs->setHeaderLabels({QStringLiteral("Файлы")});
    lvRastrs->setRootIsDecorated(false);
    c->addWidget(lvRastrs, 1);
    // Has the same stretch of 1 as lvRastrs: shown together the two share the spare height, and
    // alone either takes it all.
    memoRastrs = named<QPlainTextEdit>(cut, "memoRastrs");
    memoRastrs->setReadOnly(true);
    memoRastrs->hide();
    c->addWidget(memoRastrs, 1);
    chRastrs = named<QCheckBox>(cut, "chRastrs",
                                QStringLiteral("Показывать границы выделенной поверхности"));
    chRastrs->setChecked(true);
    c->addWidget(chRastrs);
    edMap = named<QLineEdit>(cut, "edMap");
    edMap->setReadOnly(true);
    c->addWidget(edMap);
    auto* levels = new QHBoxLayout;
    spLevel1 = named<QSpinBox>(cut, "spLevel1");
    spLevel2 = named<QSpinBox>(cut, "spLevel2");
    spLevel1->setRange(1, 24);
    spLevel2->setRange(1, 24);
    spLevel1->setValue(11);
    spLevel2->setValue(15);
    levels->addWidget(named<QLabel>(cut, "lbLevels", QStringLiteral("Масштабы")));
    levels->addWidget(spLevel1);
    levels->addWidget(spLevel2);
    c->addLayout(levels);
    rb1Rastrs = named<QRadioButton>(cut, "rb1Rastrs", QStringLiteral("Без прозрачности"));
    rb2Rastrs = named<QRadioButton>(cut, "rb2Rastrs", QStringLiteral("С прозрачностью"));
    rb1Rastrs->setChecked(true);
    c->addWidget(rb1Rastrs);
    c->addWidget(rb2Rastrs);
    // The group box gives its radio buttons a parent of their own. Auto-exclusive buttons exclude
    // siblings under one parent, so placed directly in `cut` these two would form a single group
    // with rb1Rastrs and rb2Rastrs.
    auto* keyBox = named<QGroupBox>(cut, "gbAlpha");
    auto* k = new QHBoxLayout(keyBox);
    rbAutoAlpha = named<QRadioButton>(keyBox, "rbAutoAlpha", QStringLiteral("Автопрозрачность"));
    rbUserAlpha = named<QRadioButton>(keyBox, "rbUserAlpha", QStringLiteral("Пользовательский цвет"));
    rbUserAlpha->setChecked(true);
    imColorAlpha = named<QLabel>(keyBox, "imColorAlpha");
    imColorAlpha->setToolTip(QStringLiteral("Текстура заливки"));
    imColorAlpha->setFixedSize(24, 16);
    // A QLabel has no click signal; eventFilter turns a mouse release on it into
    // imColorAlphaClicked.
    imColorAlpha->installEventFilter(this);
    k->addWidget(rbAutoAlpha);
    k->addWidget(rbUserAlpha);
    k->addWidget(imColorAlpha);
    c->addWidget(keyBox);
    chGlue = named<QCheckBox>(cut, "chGlue", QStringLiteral("Совмещать фрагменты с уже созданными"));
    c->addWidget(chGlue);
    btCalcAll = named<QPushButton>(cut, "btCalcAll", QStringLiteral("Привязать все выбранные растры"));
    c->addWidget(btCalcAll);
    pbCnt = named<QProgressBar>(cut, "pbCnt");
    pbCnt->hide();
    c->addWidget(pbCnt);
    btPauseRastrs = named<QPushButton>(cut, "btPauseRastrs", QStringLiteral("Приостановить привязку"));
    btBreakRastrs = named<QPushButton>(cut, "btBreakRastrs", QStringLiteral("Прервать привязку"));
    btPauseRastrs->hide();
    btBreakRastrs->hide();
    c->addWidget(btPauseRastrs);
    c->addWidget(btBreakRastrs);
    pages->addTab(cut, QStringLiteral("Привязка"));
}

// The key's alpha is dropped, so the sample is opaque even for a key with alpha 0. The pixmap
// takes the label's size, fixed at 24 by 16 in buildBindPage.
void RastersPanel::refresh_user_color_alpha(QRgb key)
{
    QPixmap sample(imColorAlpha->size());
    sample.fill(QColor(qRed(key), qGreen(key), qBlue(key)));
    imColorAlpha->setPixmap(sample);
}

void RastersPanel::setRasterLines(const QStringList& fileNames)
{
    // Silences the tree's own signals, such as itemChanged, while rows change; the model behind it
    // is another object, so the view still updates.
    const QSignalBlocker block(lvRastrs);
    lvRastrs->clear();
    for (const QString& name : fileNames) {
        // Giving the tree as parent appends the item, so row i stands for fileNames[i], which the
        // indices from checkedLines rely on.
        auto* item = new QTreeWidgetItem(lvRastrs, {name});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
}

void RastersPanel::tickLines(Tick how)
{
    const QSignalBlocker block(lvRastrs);
    for (int i = 0; i < lvRastrs->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvRastrs->topLevelItem(i);
        // Invert reads the present state: rows checked, unchecked, checked become unchecked,
        // checked, unchecked.
        const bool on = how == Tick::All ? true : how == Tick::None ? false : item->checkState(0) != Qt::Checked;
        item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
}

// Selects the last block's text and inserts over it; an empty document has one empty block, so a
// first call just fills it. The line should hold no newline: that would split the block, and the
// next call would replace only the last part.
void RastersPanel::setLastMessage(const QString& line)
{
    QTextCursor c(memoRastrs->document()->lastBlock());
    c.movePosition(QTextCursor::StartOfBlock);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.insertText(line);
}

std::vector<int> RastersPanel::checkedLines() const
{
    std::vector<int> out;
    for (int i = 0; i < lvRastrs->topLevelItemCount(); ++i)
        if (lvRastrs->topLevelItem(i)->checkState(0) == Qt::Checked)
            out.push_back(i);
    return out;
}

int RastersPanel::selectedLine() const
{
    QTreeWidgetItem* item = lvRastrs->currentItem();
    // The current item can outlive its selection, so both are tested; a row that is current but
    // deselected gives -1.
    return item && item->isSelected() ? lvRastrs->indexOfTopLevelItem(item) : -1;
}

// Setting the other box emits its valueChanged, which enters here again and returns at once
// because the two are then equal. With 11 and 15, raising the first to 18 lifts the second to 18;
// lowering the second to 9 brings the first down to 9.
void RastersPanel::keepLevelsOrdered(bool firstChanged)
{
    if (spLevel1->value() <= spLevel2->value())
        return;
    if (firstChanged)
        spLevel2->setValue(spLevel1->value());
    else
        spLevel1->setValue(spLevel2->value());
}

// Only the enabled state changes; the choice made between the two stays checked and holds again
// when rb2Rastrs is chosen.
void RastersPanel::syncAlphaChoices()
{
    const bool keyed = rb2Rastrs->isChecked();
    rbAutoAlpha->setEnabled(keyed);
    rbUserAlpha->setEnabled(keyed);
}

void RastersPanel::showMessages(bool on)
{
    memoRastrs->setVisible(on);
    lvRastrs->setVisible(!on);
}

void RastersPanel::showProblems(bool on)
{
    memoRastrs->setVisible(on);
    lvRastrs->setVisible(true);
}

void RastersPanel::showCutRunning(bool on)
{
    // Resets the caption at both start and end, so a run that ended while paused does not leave
    // its continue caption to the next one.
    showCutPaused(false);
    btPauseRastrs->setVisible(on);
    btBreakRastrs->setVisible(on);
    chRastrs->setVisible(!on);
    btCalcAll->setEnabled(!on);
    btBrowseMaps->setEnabled(!on);
}

void RastersPanel::showCutPaused(bool paused)
{
    btPauseRastrs->setText(paused ? QStringLiteral("Продолжить привязку") : QStringLiteral("Приостановить привязку"));
}

void RastersPanel::showTileProgress(int done, int max)
{
    pbCnt->setVisible(max > 0);
    // A range of 0 to 0 would turn QProgressBar into a busy indicator, so the maximum is kept at 1
    // or more.
    pbCnt->setRange(0, qMax(1, max));
    pbCnt->setValue(done);
}

void RastersPanel::showGlueStarted(int parts)
{
    TeButton22->setEnabled(false);
    // One step a part: with 4 parts, showGluePart(2) stands at half. showGlueEnded has to follow
    // however the gluing ends, since it is what enables TeButton22 again.
    pbGlue->setRange(0, parts);
    pbGlue->setValue(0);
    pbGlue->show();
    btStop->show();
}

void RastersPanel::showGluePart(int k)
{
    pbGlue->setValue(k);
}

void RastersPanel::showGlueEnded()
{
    pbGlue->hide();
    btStop->hide();
    TeButton22->setEnabled(true);
}

// Qt also sends show events when a minimized window is restored, so shown() can repeat and its
// receivers must bear that.
void RastersPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    emit shown();
}

bool RastersPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == imColorAlpha && event->type() == QEvent::MouseButtonRelease) {
        emit imColorAlphaClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace corvane
