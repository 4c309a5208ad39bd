/*
 * Builds a modal form for the MySQL connection's values and carries them between MySqlDialogValues
 * and the edit fields. setValues fills the form and values reads it back, so a cancelled dialog
 * changes nothing for the caller. The embedded-server box decides which rows are visible, and the
 * note beside the port is worked out again when that box is clicked or the host or port text
 * changes.
 */
#include "data/windows/tfmsetmysql.h"

#include "data/connection.h"
#include "shell/tcp_note.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace corvane {

namespace {
// The values of the "default" button: the networked server of a standard installation.
const char kDefaultHost[] = "localhost";
const char kDefaultPort[] = "3306";
const char kDefaultUser[] = "root";
const char kDefaultPassword[] = "mk7tza2w";
}  // namespace

TfmSetMySQL::TfmSetMySQL(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSetMySQL"));
    setWindowTitle(QStringLiteral("Настройки подключения к серверу MySQL"));
    setModal(true);

    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    m_edHost_Name = edit("edHost_Name");
    m_edHost_Port = edit("edHost_Port");
    m_edHost_User = edit("edHost_User");
    m_edHost_Password = edit("edHost_Password");
    m_edHost_Password->setEchoMode(QLineEdit::Password);
    m_edBase = edit("edBase");

    m_lbHost = new QLabel(QStringLiteral("Host:"), this);
    m_lbPort = new QLabel(QStringLiteral("Port:"), this);
    m_lbUser = new QLabel(QStringLiteral("User:"), this);
    m_lbPassword = new QLabel(QStringLiteral("Password:"), this);
    auto* lbBase = new QLabel(QStringLiteral("DataBase:"), this);

    m_chEmbedMysql = new QCheckBox(QStringLiteral("Использовать встроенный сервер БД MySQL"), this);
    m_chEmbedMysql->setObjectName(QStringLiteral("chEmbedMysql"));

    auto* btApply = new QPushButton(QStringLiteral("Применить"), this);
    btApply->setObjectName(QStringLiteral("btApplyRMySQL"));
    btApply->setDefault(true);
    auto* btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btCancel->setObjectName(QStringLiteral("TeButton1"));
    auto* btDefault = new QPushButton(QStringLiteral("Установить параметры \"по умолчанию\""), this);
    btDefault->setObjectName(QStringLiteral("TeButton2"));

    auto* grid = new QGridLayout;
    grid->addWidget(m_lbHost, 0, 0);
    grid->addWidget(m_edHost_Name, 0, 1);
    grid->addWidget(m_lbPort, 1, 0);
    grid->addWidget(m_edHost_Port, 1, 1);
    // The note takes a third column in the port's row and starts hidden; from then on
    // refreshTcpNote decides whether it shows.
    m_lbTcpNote = new QLabel(tcpNoteText(), this);
    m_lbTcpNote->setObjectName(QStringLiteral("lbTcpNote"));
    m_lbTcpNote->setToolTip(tcpNoteToolTip());
    m_lbTcpNote->hide();
    grid->addWidget(m_lbTcpNote, 1, 2);
    grid->addWidget(m_lbUser, 2, 0);
    grid->addWidget(m_edHost_User, 2, 1);
    grid->addWidget(m_lbPassword, 3, 0);
    grid->addWidget(m_edHost_Password, 3, 1);
    grid->addWidget(lbBase, 4, 0);
    grid->addWidget(m_edBase, 4, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btDefault);
    buttons->addStretch();
    buttons->addWidget(btApply);
    buttons->addWidget(btCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_chEmbedMysql);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(btApply, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btDefault, &QPushButton::clicked, this, &TfmSetMySQL::TeButton2Click);
    // clicked comes from a click and not from setChecked, so setValues has to call the slot itself
    // after setting the box.
    connect(m_chEmbedMysql, &QCheckBox::clicked, this, &TfmSetMySQL::chEmbedMysqlClick);
    // textChanged also follows setText, so filling the fields from setValues or the defaults
    // button refreshes the note just as typing does.
    connect(m_edHost_Name, &QLineEdit::textChanged, this, &TfmSetMySQL::refreshTcpNote);
    connect(m_edHost_Port, &QLineEdit::textChanged, this, &TfmSetMySQL::refreshTcpNote);

    // The size is settled before the move because centring uses rect(); with the size still to
    // change, the dialog would land off centre.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfmSetMySQL::setValues(const MySqlDialogValues& values)
{
    m_edHost_Name->setText(values.host);
    m_edHost_Port->setText(values.port);
    m_edHost_User->setText(values.user);
    m_edHost_Password->setText(values.password);
    m_edBase->setText(values.database);
    m_chEmbedMysql->setChecked(values.embedded);
    // Runs after setChecked because it reads the box: with embedded true it hides the host, port,
    // user and password rows.
    chEmbedMysqlClick();
}

// Hidden fields are read too, so in embedded mode the caller still gets the host and login texts
// as they stand. The texts are returned as typed, untrimmed, and the port is not checked to be a
// number.
MySqlDialogValues TfmSetMySQL::values() const
{
    MySqlDialogValues v;
    v.host = m_edHost_Name->text();
    v.port = m_edHost_Port->text();
    v.user = m_edHost_User->text();
    v.password = m_edHost_Password->text();
    v.database = m_edBase->text();
    v.embedded = m_chEmbedMysql->isChecked();
    return v;
}

void TfmSetMySQL::chEmbedMysqlClick()
{
    // The private server needs no host or login; the database stays editable.
    const bool networked = !m_chEmbedMysql->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{m_lbHost, m_edHost_Name, m_lbPort, m_edHost_Port, m_lbUser,
                                                      m_edHost_User, m_lbPassword, m_edHost_Password})
        w->setVisible(networked);
    // The note is not in the list above because leaving embedded mode is not enough to show it; it
    // also depends on the host and port texts.
    refreshTcpNote();
}

void TfmSetMySQL::refreshTcpNote()
{
    // With the embedded box ticked the result is false whatever the fields hold, so the note
    // cannot stay behind when the port's row is hidden.
    m_lbTcpNote->setVisible(!m_chEmbedMysql->isChecked()
                            && localhostMeansTcp(m_edHost_Name->text(), m_edHost_Port->text()));
}

// Fills the four login fields and leaves the database name and the embedded box as they are. The
// host and the port each refresh the note in turn, so its final state comes from the pair.
void TfmSetMySQL::TeButton2Click()
{
    m_edHost_Name->setText(QLatin1String(kDefaultHost));
    m_edHost_Port->setText(QLatin1String(kDefaultPort));
    m_edHost_User->setText(QLatin1String(kDefaultUser));
    m_edHost_Password->setText(QLatin1String(kDefaultPassword));
}

}  // namespace corvane
