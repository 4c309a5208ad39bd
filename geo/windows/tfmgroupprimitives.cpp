/*
 * Builds the dialog that lists groups of primitives and turns changes of its rows into
 * activeChanged signals. The rows are the only store here: each carries its group's id under an
 * item role, and the methods read or find rows through that id. setGroups and tickGroup change
 * rows with the list's signals blocked, so what the program sets does not come back as if the user
 * had ticked it. Of the buttons, only TeButton3 is connected in this code.
 */
#include "geo/windows/tfmgroupprimitives.h"

#include "geo/primitive_groups.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace corvane {
namespace {

// Lies above Qt::UserRole, so the id cannot collide with the roles Qt uses for text, icon or check
// state.
constexpr int kIdRole = Qt::UserRole + 1;

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace

TfmGroupPrimitives::TfmGroupPrimitives(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmGroupPrimitives"));
    setWindowTitle(QStringLiteral("Параметры карт (групп примитивов)"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    lbGroups = new QListWidget(this);
    lbGroups->setObjectName(QStringLiteral("lbGroups"));
    row->addWidget(lbGroups, 1);
    auto* side = new QVBoxLayout;
    btAddGroup = button(this, "btAddGroup", QStringLiteral("Добавить"));
    btDeleteGroup = button(this, "btDeleteGroup", QStringLiteral("Удалить"));
    btRenameGroup = button(this, "btRenameGroup", QStringLiteral("Переименовать"));
    btSave = button(this, "btSave", QStringLiteral("Сохранить"));
    btLoad = button(this, "btLoad", QStringLiteral("Загрузить"));
    btExport = button(this, "btExport", QStringLiteral("Экспорт"));
    btImport = button(this, "btImport", QStringLiteral("Импорт"));
    TeButton3 = button(this, "TeButton3", QStringLiteral("Закрыть"));
    for (QPushButton* b : {btAddGroup, btDeleteGroup, btRenameGroup, btSave, btLoad, btExport, btImport})
        side->addWidget(b);
    side->addStretch();
    side->addWidget(TeButton3);
    row->addLayout(side);
    layout->addLayout(row, 1);
    chTrans = new QCheckBox(QStringLiteral("Использовать готовые шаблоны примитивов с полупрозрачностью"), this);
    chTrans->setObjectName(QStringLiteral("chTrans"));
    layout->addWidget(chTrans);

    panell = new QWidget(this);
    panell->setObjectName(QStringLiteral("panell"));
    auto* p = new QGridLayout(panell);
    auto* wait = new QLabel(QStringLiteral("Подождите!!!"), panell);
    wait->setObjectName(QStringLiteral("lbWait"));
    p->addWidget(wait, 0, 0, 1, 2);
    auto* work = new QLabel(QStringLiteral("Идёт обработка данных:"), panell);
    work->setObjectName(QStringLiteral("lbWork"));
    p->addWidget(work, 1, 0, 1, 2);
    label1 = new QLabel(QStringLiteral("Группа: -"), panell);
    label1->setObjectName(QStringLiteral("label1"));
    pbar1 = new QProgressBar(panell);
    pbar1->setObjectName(QStringLiteral("pbar1"));
    label2 = new QLabel(QStringLiteral("Примитив: -"), panell);
    label2->setObjectName(QStringLiteral("label2"));
    pbar2 = new QProgressBar(panell);
    pbar2->setObjectName(QStringLiteral("pbar2"));
    p->addWidget(label1, 2, 0);
    p->addWidget(pbar1, 2, 1);
    p->addWidget(label2, 3, 0);
    p->addWidget(pbar2, 3, 1);
    layout->addWidget(panell);
    // The progress methods only fill the labels and bars; they do not show the panel, so whoever
    // runs an import has to.
    panell->hide();

    connect(TeButton3, &QPushButton::clicked, this, &QDialog::reject);
    // itemChanged fires for any change to an item, not just its tick: a change of text would also
    // emit activeChanged, with the state as it stands.
    connect(lbGroups, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        emit activeChanged(item->data(kIdRole).toLongLong(), item->checkState() == Qt::Checked);
    });
    resize(520, 420);
}

void TfmGroupPrimitives::setGroups(const std::vector<PrimitiveGroupRow>& rows)
{
    // Each item joins the list in its constructor, so setting its flags and check state would
    // already fire itemChanged. The id is stored last, so without the blocker activeChanged would
    // go out with id 0.
    const QSignalBlocker block(lbGroups);
    // Read before clear(), which loses the current row; it is -1 when there is none.
    const int current = lbGroups->currentRow();
    lbGroups->clear();
    for (const PrimitiveGroupRow& r : rows) {
        auto* item = new QListWidgetItem(r.name, lbGroups);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(r.active ? Qt::Checked : Qt::Unchecked);
        item->setData(kIdRole, r.id);
    }
    // The selection is restored by position, not by id: if row 2 was current and row 0 has gone,
    // the group that followed is now current. With only 2 rows left, 2 < 2 fails and nothing is
    // selected.
    if (current >= 0 && current < lbGroups->count())
        lbGroups->setCurrentRow(current);
}

bool TfmGroupPrimitives::selectedGroup(qint64* id, QString* name) const
{
    const QListWidgetItem* item = lbGroups->currentItem();
    // An item can be current without being selected, so both are checked. On false the caller's
    // variables are left untouched.
    if (!item || !item->isSelected())
        return false;
    if (id)
        *id = item->data(kIdRole).toLongLong();
    if (name)
        *name = item->text();
    return true;
}

QStringList TfmGroupPrimitives::names() const
{
    QStringList out;
    for (int i = 0; i < lbGroups->count(); ++i)
        out << lbGroups->item(i)->text();
    return out;
}

void TfmGroupPrimitives::tickGroup(qint64 id, bool ticked)
{
    // Blocked so that setCheckState does not emit activeChanged. An id that no row has changes
    // nothing.
    const QSignalBlocker block(lbGroups);
    for (int i = 0; i < lbGroups->count(); ++i)
        if (lbGroups->item(i)->data(kIdRole).toLongLong() == id)
            lbGroups->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TfmGroupPrimitives::showEvent(QShowEvent* event)
{
    // Qt also sends a show event when the window system restores a minimised window, so shown can
    // come more than once between opening and closing.
    QDialog::showEvent(event);
    emit shown();
}

void TfmGroupPrimitives::showImportGroup(const QString& name, int index, int count)
{
    // index counts from 0 and the bar from 1: index 0 of 4 shows 1 of 4, and the bar is full once
    // the last group begins, not when it ends.
    label1->setText(QStringLiteral("Группа:") + name);
    pbar1->setMaximum(count);
    pbar1->setValue(index + 1);
}

void TfmGroupPrimitives::showImportPrimitive(const QString& comment, int index, int count)
{
    label2->setText(QStringLiteral("Примитив:") + comment);
    // The maximum goes first because QProgressBar ignores a value above its range: after a group
    // of 3 primitives, the value 4 of a larger group would be dropped.
    pbar2->setMaximum(count);
    pbar2->setValue(index + 1);
}

}  // namespace corvane
