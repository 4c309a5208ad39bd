#include "data/windows/tfmsprgroups.h"

#include "data/db_error.h"
#include "data/object_groups.h"
#include "data/windows/tfmaddgrpobj.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaMethod>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TfmSprGroups::TfmSprGroups(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSprGroups"));
    setWindowTitle(QStringLiteral("Справочник групп объектов"));

    m_lb = new QListWidget(this);
    m_lb->setObjectName(QStringLiteral("lb"));
    auto* btAdd = makeButton(this, "btAdd", QStringLiteral("Добавить группу"));
    auto* btEdit = makeButton(this, "btEdit", QStringLiteral("Редактировать группу"));
    auto* btDelete = makeButton(this, "btDelete", QStringLiteral("Удалить группу"));
    auto* btClose = makeButton(this, "btClose", QStringLiteral("Закрыть"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btAdd);
    buttons->addWidget(btEdit);
    buttons->addWidget(btDelete);
    buttons->addStretch();
    buttons->addWidget(btClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lb);
    layout->addLayout(buttons);

    connect(btAdd, &QPushButton::clicked, this, [this] { btAddClick(); });
    connect(btEdit, &QPushButton::clicked, this, [this] { btEditClick(); });
    connect(btDelete, &QPushButton::clicked, this, [this] { btDeleteClick(); });
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmSprGroups::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    refresh_groups();
}

void TfmSprGroups::report(const QString& text)
{
    if (isSignalConnected(QMetaMethod::fromSignal(&TfmSprGroups::errorRaised)))
        emit errorRaised(text);
    else
        qWarning("%s", qPrintable(text));
}

bool TfmSprGroups::refresh_groups()
{
    if (!m_db)
        return false;
    try {
        QSqlDatabase db = m_db->database();
        m_groups = readGroups(db);
    } catch (const DbError& e) {
        report(e.text());
        return false;
    }
    m_lb->clear();
    for (const GroupRow& g : m_groups)
        m_lb->addItem(g.name);
    return true;
}

TfmAddGrpObj& TfmSprGroups::nameDialog()
{
    if (m_nameDialog)
        return *m_nameDialog;
    if (!m_ownNameDialog)
        m_ownNameDialog = new TfmAddGrpObj(this);
    return *m_ownNameDialog;
}

int TfmSprGroups::runNameDialog()
{
    TfmAddGrpObj& d = nameDialog();
    return m_runName ? m_runName(d) : d.exec();
}

const GroupRow* TfmSprGroups::selectedGroup() const
{
    const int row = m_lb->currentRow();
    if (row < 0 || row >= m_groups.size() || !m_lb->currentItem() || !m_lb->currentItem()->isSelected())
        return nullptr;
    return &m_groups[row];
}

void TfmSprGroups::btAddClick()
{
    if (!m_db || runNameDialog() != QDialog::Accepted)
        return;
    try {
        QSqlDatabase db = m_db->database();
        addGroup(db, nameDialog().edName()->text());
    } catch (const DbError& e) {
        report(e.text());
        return;
    }
    refresh_groups();
}

void TfmSprGroups::btEditClick()
{
    const GroupRow* g = selectedGroup();
    if (!m_db || !g)
        return;
    const GroupRow group = *g;
    nameDialog().edName()->setText(group.name);
    if (runNameDialog() != QDialog::Accepted)
        return;
    try {
        QSqlDatabase db = m_db->database();
        renameGroup(db, group.id, nameDialog().edName()->text());
    } catch (const DbError& e) {
        report(e.text());
        return;
    }
    refresh_groups();
}

void TfmSprGroups::btDeleteClick()
{
    const GroupRow* g = selectedGroup();
    if (!m_db || !g)
        return;
    try {
        QSqlDatabase db = m_db->database();
        deleteGroup(db, g->id);
    } catch (const DbError& e) {
        report(e.text());
        return;
    }
    refresh_groups();
}

}  // namespace corvane
