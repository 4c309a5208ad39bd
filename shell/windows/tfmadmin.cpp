/*
 * Edits user accounts through a login list, fields for login, password and rights, and a tree of
 * objects to tick. Selecting a row copies that user from users_ into the fields, and Add and Apply
 * gather the fields back into a change. With a store set, such a change is handed to it and the
 * result arrives later through a signal; without one users_ applies it at once. Both ways end in
 * showEditRefusal(). A row number in the list is used directly as an index into users_, so both
 * must keep the same order.
 */
#include "shell/windows/tfmadmin.h"

#include "shell/language.h"
#include "shell/users.h"
#include "shell/users_store.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {
namespace {

// The position is the index into a user's rights, so reordering the captions would change which
// right a box grants. The constructor reads these bytes with fromUtf8(), so the text must be
// UTF-8.
constexpr const char* kRightCaptions[kRightsCount] = {
    "Возможность ручного скачивания снимков из интернета",
    "Доступ к настройкам программы",
    "Доступ к панели администрирования",
    "Возможность редактирования закладок",
    "Возможность редактирования проложенных маршрутов",
    "Возможность изменения параметров SAT",
    "Доступ к графическому редактору",
    "Возможность удаления данных с интернет-сервера",
    "Возможность синхронизации справочника объектов",
    "Возможность редактирования справочника объектов",
    "Квитирование всех тревожных сообщений одномоментно",
    "Коррекция времени постановки/снятия объекта на расписание",
    "Возможность удаления завершенного расписания",
    "Удаленное программирование приборов и настроек SMS (Tarvisk-5) ",
};

}  // namespace

TfmAdmin::TfmAdmin(Users* users, QWidget* parent) : QDialog(parent), users_(users)
{
    setObjectName(QStringLiteral("fmAdmin"));
    setWindowTitle(QStringLiteral("Администрирование"));

    lbLogins = new QListWidget(this);
    lbLogins->setObjectName(QStringLiteral("lbLogins"));
    edLogin = new QLineEdit(this);
    edLogin->setObjectName(QStringLiteral("edLogin"));
    edLogin->setMaxLength(kLoginLength);
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setMaxLength(kLoginLength);

    auto* left = new QVBoxLayout;
    left->addWidget(lbLogins);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Логин:"), edLogin);
    form->addRow(QStringLiteral("Пароль:"), edPassword);
    left->addLayout(form);

    auto* rights = new QVBoxLayout;
    for (int k = 0; k < kRightsCount; ++k) {
        ch[k] = new QCheckBox(QString::fromUtf8(kRightCaptions[k]), this);
        ch[k]->setObjectName(QStringLiteral("ch%1").arg(k + 1));
        rights->addWidget(ch[k]);
    }
    rights->addStretch();

    lbObjects = new QTreeWidget(this);
    lbObjects->setObjectName(QStringLiteral("lbObjects"));
    lbObjects->setRootIsDecorated(false);
    lbObjects->setHeaderLabels({QStringLiteral("Номер"), QStringLiteral("Имя"),
                                QStringLiteral("Группа")});

    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(rights, 2);
    top->addWidget(lbObjects, 2);

    btAdd = new QPushButton(QStringLiteral("Добавить"), this);
    btAdd->setObjectName(QStringLiteral("btAdd"));
    btDel = new QPushButton(QStringLiteral("Удалить"), this);
    btDel->setObjectName(QStringLiteral("btDel"));
    btApply = new QPushButton(QStringLiteral("Применить"), this);
    btApply->setObjectName(QStringLiteral("btApply"));
    btClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    auto* buttons = new QHBoxLayout;
    // Buttons in a dialog are auto-default, so without this Enter in a field could press one of
    // these and change a user.
    for (QPushButton* b : {btAdd, btDel, btApply}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    buttons->addWidget(btClose);

    lbRead = new QLabel(this);
    lbRead->setObjectName(QStringLiteral("lbRead"));
    lbRead->setWordWrap(true);
    lbRead->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lbRead);
    layout->addLayout(buttons);

    connect(lbLogins, &QListWidget::currentRowChanged, this, &TfmAdmin::lbLoginsClick);
    connect(btAdd, &QPushButton::clicked, this, &TfmAdmin::btAddClick);
    connect(btDel, &QPushButton::clicked, this, &TfmAdmin::btDelClick);
    connect(btApply, &QPushButton::clicked, this, &TfmAdmin::btApplyClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::close);

    if (users_) {
        connect(users_, &Users::grantsRefreshed, this, &TfmAdmin::fillLogins);
        fillLogins();
    }
}

void TfmAdmin::setStore(UsersStore* store)
{
    // Drops the old store's connections to this dialog; otherwise its late results would still
    // show up here, and setting the same store twice would run each handler twice.
    if (store_)
        disconnect(store_, nullptr, this, nullptr);
    store_ = store;
    if (!store)
        return;
    connect(store, &UsersStore::readFailed, this, &TfmAdmin::showNote);
    connect(store, &UsersStore::listed, this, [this] { showNote(QString()); });
    connect(store, &UsersStore::written, this, [this](UserEdit result) {
        if (users_)
            users_->showEditRefusal(result);
    });
}

void TfmAdmin::showNote(const QString& text)
{
    lbRead->setText(text);
    lbRead->setVisible(!text.isEmpty());
}

void TfmAdmin::showEvent(QShowEvent* event)
{
    if (store_) {
        // The list shows what the read brings; until then it is empty and
        // the note says why.
        const QSignalBlocker block(lbLogins);
        lbLogins->clear();
        btDel->setEnabled(false);
        // The note every list read on a worker shows meanwhile, in the
        // interface's language.
        showNote(Language::instance().windowText(QStringLiteral("Form1"), QStringLiteral("windowRead.reading"),
                                                 QStringLiteral("Чтение из базы данных...")));
        store_->read();
        // No read running after read() is taken to mean that no list will arrive, so the note is
        // cleared and the list filled from users_ at once.
        if (!store_->reading()) {
            // No database: the users known.
            showNote(QString());
            fillLogins();
        }
    }
    QDialog::showEvent(event);
}

// Refills the list and leaves nobody selected, while the fields keep what they showed. The list's
// signals are blocked, so no passing current row loads a user into them.
void TfmAdmin::fillLogins()
{
    const QSignalBlocker block(lbLogins);
    lbLogins->clear();
    if (users_)
        lbLogins->addItems(users_->logins());
    // The login and password fields show the longest login whole.
    int widest = 0;
    for (int i = 0; i < lbLogins->count(); ++i)
        widest = std::max(widest, edLogin->fontMetrics().horizontalAdvance(lbLogins->item(i)->text()));
    // A line edit's size hint is 17 'x' wide plus its frame and margins.
    const int frame = edLogin->sizeHint().width() - edLogin->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 17;
    // If 'x' is 7 pixels wide and the hint 135, the frame is 135 - 119 = 16; a longest login of
    // 150 pixels then gives 16 + 150 + 8 = 174. max() keeps a hint narrower than 17 'x' from
    // taking width away.
    for (QLineEdit* edit : {edLogin, edPassword})
        edit->setMinimumWidth(std::max(0, frame) + widest + 8);
    // Without a current row selectedUser() answers -1, so Apply and Delete do nothing until a row
    // is picked.
    lbLogins->setCurrentRow(-1);
    lbLogins->clearSelection();
    btDel->setEnabled(false);
}

// Sorts its own copy of the rows by number, so 9 comes before 10; rows with equal numbers keep
// their order. The boxes start unticked and are then set for the selected user through
// lbLoginsClick(), which also reloads the other fields and returns at once for -1.
void TfmAdmin::setObjects(QVector<AdminObjectRow> rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const AdminObjectRow& a, const AdminObjectRow& b) { return a.id < b.id; });
    lbObjects->clear();
    for (const AdminObjectRow& r : rows) {
        auto* item = new QTreeWidgetItem(lbObjects, {QString::number(r.id), r.name, r.group});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    lbLoginsClick(selectedUser());
}

int TfmAdmin::selectedUser() const
{
    // A current item can be unselected, so both are checked; a row counts as chosen only while it
    // is highlighted.
    const QListWidgetItem* item = lbLogins->currentItem();
    return item && item->isSelected() ? lbLogins->currentRow() : -1;
}

void TfmAdmin::lbLoginsClick(int index)
{
    if (!users_ || !users_->isValidIndex(index))
        return;
    btDel->setEnabled(!Users::isAdministrator(index));
    const grant& g = users_->user(index);
    edLogin->setText(g.login);
    edPassword->setText(g.password);
    for (int k = 0; k < kRightsCount; ++k)
        ch[k]->setChecked(g.rights[k] == QLatin1String("1"));
    const bool admin = Users::isAdministrator(index);
    for (int i = 0; i < lbObjects->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lbObjects->topLevelItem(i);
        // The administrator is shown with every object ticked, whatever g.objects holds; for
        // others the number in column 0 is parsed back and looked up.
        bool checked = admin;
        if (!admin) {
            bool ok = false;
            const qint32 id = item->text(0).toInt(&ok);
            checked = ok && g.objects.contains(id);
        }
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
}

std::array<QString, 14> TfmAdmin::shownRights() const
{
    std::array<QString, 14> out;
    for (int k = 0; k < kRightsCount; ++k)
        out[k] = ch[k]->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return out;
}

QVector<qint32> TfmAdmin::checkedObjects() const
{
    QVector<qint32> out;
    for (int i = 0; i < lbObjects->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lbObjects->topLevelItem(i);
        bool ok = false;
        const qint32 id = item->text(0).toInt(&ok);
        if (ok && item->checkState(0) == Qt::Checked)
            out << id;
    }
    return out;
}

void TfmAdmin::btApplyClick()
{
    const int i = selectedUser();
    if (!users_ || !users_->isValidIndex(i))
        return;  // nobody selected: nothing is touched
    // For the administrator only the password is taken: a changed login is put back in the field,
    // and the rights and ticks are not passed on. This goes to users_ even when a store is set.
    if (Users::isAdministrator(i)) {
        edLogin->setText(users_->adminLogin());
        users_->applyAdministrator(edPassword->text());
        return;
    }
    if (store_) {
        // A login of only blanks is refused before anything goes to the store; otherwise the text
        // is sent untrimmed.
        if (edLogin->text().trimmed().isEmpty()) {
            users_->showEditRefusal(UserEdit::EmptyLogin);
            return;
        }
        UsersStore::Change change;
        change.rowId = users_->user(i).rowId;
        change.login = edLogin->text();
        change.password = edPassword->text();
        change.rights = shownRights();
        change.objects = checkedObjects();
        store_->write(change);
        return;
    }
    users_->showEditRefusal(
        users_->applyUser(i, edLogin->text(), edPassword->text(), shownRights(), checkedObjects()));
}

void TfmAdmin::btAddClick()
{
    if (!users_)
        return;
    if (store_) {
        if (edLogin->text().trimmed().isEmpty()) {
            users_->showEditRefusal(UserEdit::EmptyLogin);
            return;
        }
        // rowId is left at its default here, which is what sets an added user apart from an edited
        // one in the change.
        UsersStore::Change change;
        change.login = edLogin->text();
        change.password = edPassword->text();
        change.rights = shownRights();
        change.objects = checkedObjects();
        store_->write(change);
        return;
    }
    users_->showEditRefusal(
        users_->addUser(edLogin->text(), edPassword->text(), shownRights(), checkedObjects()));
}

void TfmAdmin::btDelClick()
{
    const int i = selectedUser();
    if (!users_ || !users_->isValidIndex(i) || Users::isAdministrator(i))
        return;
    if (store_) {
        // The change carries nothing about who is logged in, so this is checked before it is sent.
        if (i == users_->current()) {
            users_->showEditRefusal(UserEdit::LoggedInUser);
            return;
        }
        UsersStore::Change change;
        change.rowId = users_->user(i).rowId;
        // Taken from users_ and not from the field, which may hold unsaved typing.
        change.login = users_->user(i).login;
        change.remove = true;
        store_->write(change);
        return;
    }
    users_->showEditRefusal(users_->deleteUser(i));
}

}  // namespace corvane
