/*
 * Keeps the list of groups in step with a store that answers by signals. A button sends a change,
 * groupChanged takes its answer and asks for the groups again, and groupsRead refills the list;
 * answered then counts off a dropped answer and sets the buttons. m_groups and the lines of the
 * list share one order, so a row number serves for both. m_dropped and m_closeResult hold what a
 * close has left to settle.
 */
#include "data/windows/tfmsprgroups.h"

#include "data/connection.h"
#include "data/object_directory_store.h"
#include "data/windows/tfmaddgrpobj.h"
#include "platform/worker_call.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaMethod>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace corvane {

namespace {

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default, so Enter could press one of these; this turns
    // that off.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TfmSprGroups::TfmSprGroups(QWidget* parent) : QDialog(parent), m_store(new ObjectDirectoryStore(this))
{
    setObjectName(QStringLiteral("fmSprGroups"));
    setWindowTitle(QStringLiteral("Справочник групп объектов"));

    m_lb = new QListWidget(this);
    m_lb->setObjectName(QStringLiteral("lb"));
    auto* btAdd = makeButton(this, "btAdd", QStringLiteral("Добавить группу"));
    auto* btEdit = makeButton(this, "btEdit", QStringLiteral("Редактировать группу"));
    auto* btDelete = makeButton(this, "btDelete", QStringLiteral("Удалить группу"));
    auto* btClose = makeButton(this, "btClose", QStringLiteral("Закрыть"));
    // The close button is left out, so a close can be asked for while a request runs.
    m_changeButtons = {btAdd, btEdit, btDelete};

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
    // reject calls done(), so this button too waits for a change being written.
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);

    connect(m_store, &ObjectDirectoryStore::groupsRead, this, &TfmSprGroups::groupsRead);
    connect(m_store, &ObjectDirectoryStore::groupChanged, this, &TfmSprGroups::groupChanged);
    connect(m_store, &ObjectDirectoryStore::answered, this, &TfmSprGroups::answered);
}

void TfmSprGroups::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    refresh_groups();
}

void TfmSprGroups::hideEvent(QHideEvent* event)
{
    // Set, not added to: pending() still includes answers dropped by an earlier close. With 2
    // pending here, the next 2 are skipped and a read asked on reopening is the third.
    m_dropped = m_store->pending();
    QDialog::hideEvent(event);
}

void TfmSprGroups::done(int result)
{
    // The program's end does not wait for the change: it closes the dialog
    // at once (the store's worker writes on regardless).
    if (m_store->busy() && !programClosing()) {
        m_closeResult = result;  // closed once the change is written
        return;
    }
    QDialog::done(result);
}

void TfmSprGroups::report(const QString& text)
{
    if (isSignalConnected(QMetaMethod::fromSignal(&TfmSprGroups::errorRaised)))
        emit errorRaised(text);
    else
        qWarning("%s", qPrintable(text));
}

void TfmSprGroups::showWaiting()
{
    const bool idle = m_store->pending() == 0;
    for (QPushButton* b : m_changeButtons)
        b->setEnabled(idle);
}

bool TfmSprGroups::refresh_groups()
{
    if (!m_connections)
        return false;
    m_store->readGroups(StoreTarget{m_connections->connection()});
    showWaiting();
    return true;
}

// The handlers below run before answered() counts their answer off
// m_dropped.
void TfmSprGroups::groupsRead(bool ok, const QVector<GroupRow>& groups, const QString& error)
{
    if (m_dropped > 0)
        return;
    // A failed read touches neither m_groups nor the list, so the row numbers still match.
    if (!ok) {
        report(error);
        emit listShown(false);
        return;
    }
    m_groups = groups;
    m_lb->clear();
    for (const GroupRow& g : m_groups)
        m_lb->addItem(g.name);
    emit listShown(true);
}

void TfmSprGroups::groupChanged(const QString& error)
{
    if (!error.isEmpty())
        report(error);  // written or not, the user hears of a failed change
    // -1 means no close is waiting; dialog results such as Rejected (0) are not negative.
    // QDialog::done is called directly to pass by the busy test in done().
    if (m_closeResult >= 0) {
        QDialog::done(std::exchange(m_closeResult, -1));
        return;
    }
    if (error.isEmpty() && m_dropped == 0)
        refresh_groups();
}

void TfmSprGroups::answered()
{
    if (m_dropped > 0)
        --m_dropped;
    showWaiting();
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
    // The current row can outlive its selection, so both are tested. The pointer leads into
    // m_groups and holds until the next read replaces it.
    if (row < 0 || row >= m_groups.size() || !m_lb->currentItem() || !m_lb->currentItem()->isSelected())
        return nullptr;
    return &m_groups[row];
}

void TfmSprGroups::btAddClick()
{
    if (!m_connections || runNameDialog() != QDialog::Accepted)
        return;
    if (m_store->addGroup(StoreTarget{m_connections->connection()}, nameDialog().edName()->text()))
        showWaiting();
}

void TfmSprGroups::btEditClick()
{
    const GroupRow* g = selectedGroup();
    if (!m_connections || !g)
        return;
    // Copied because the name dialog may run an event loop, in which a finished read can replace
    // m_groups and leave g dangling.
    const GroupRow group = *g;
    nameDialog().edName()->setText(group.name);
    if (runNameDialog() != QDialog::Accepted)
        return;
    if (m_store->renameGroup(StoreTarget{m_connections->connection()}, group.id, nameDialog().edName()->text()))
        showWaiting();
}

void TfmSprGroups::btDeleteClick()
{
    const GroupRow* g = selectedGroup();
    if (!m_connections || !g)
        return;
    if (m_store->deleteGroup(StoreTarget{m_connections->connection()}, g->id))
        showWaiting();
}

}  // namespace corvane
