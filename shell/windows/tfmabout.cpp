/*
 * Builds the about dialog and routes what it opens, the contact link and the history file, through
 * the replaceable openWithShell function. The constructor creates the widgets and makes the
 * connections. The update check itself is left to whoever listens to checkUpdatesClicked, which
 * the button's handler merely emits.
 */
#include "shell/windows/tfmabout.h"

#include "platform/appdir.h"
#include "shell/app.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The contact block of the box.
constexpr char kContactMail[] = "support@tarvisk.example";

}  // namespace

TfmAbout::TfmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(QStringLiteral("О программе..."));
    // A colon alone doesn't prove a link: on Windows C:\history.txt has one too, but it is
    // absolute and so goes to fromLocalFile(). A mailto: link has a colon and is not absolute, so
    // it is parsed as a URL; a relative name without a colon is treated as a file.
    openWithShell = [](const QString& target) {
        const QUrl url = target.contains(QLatin1Char(':')) && !QFileInfo(target).isAbsolute()
                             ? QUrl(target)
                             : QUrl::fromLocalFile(target);
        QDesktopServices::openUrl(url);
    };

    auto* layout = new QVBoxLayout(this);
    lbProduct = new QLabel(QString::fromLatin1(kProgramTitle), this);
    lbProduct->setObjectName(QStringLiteral("lbProduct"));
    QFont big = lbProduct->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 2);
    lbProduct->setFont(big);
    lbProduct->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbProduct);

    Label7 = new QLabel(this);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setAlignment(Qt::AlignCenter);
    layout->addWidget(Label7);

    const QString mail = QString::fromLatin1(kContactMail);
    lbContacts = new QLabel(QStringLiteral("Техническая поддержка: <a href=\"mailto:%1\">%1</a>").arg(mail), this);
    lbContacts->setObjectName(QStringLiteral("lbContacts"));
    lbContacts->setAlignment(Qt::AlignCenter);
    lbContacts->setTextFormat(Qt::RichText);
    // With links left to the mouse and no setOpenExternalLinks(), a click arrives as linkActivated
    // instead of being opened by the label.
    lbContacts->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(lbContacts, &QLabel::linkActivated, this, [this](const QString& link) {
        // The function is a public member and may have been set to empty; calling an empty
        // std::function throws.
        if (openWithShell)
            openWithShell(link);
    });
    layout->addWidget(lbContacts);

    btCheck = new QPushButton(QStringLiteral("Проверить обновление программы"), this);
    btCheck->setObjectName(QStringLiteral("btCheck"));
    btCheck->setEnabled(false);
    layout->addWidget(btCheck);
    btHistory = new QPushButton(QStringLiteral("История изменений программы"), this);
    btHistory->setObjectName(QStringLiteral("btHistory"));
    layout->addWidget(btHistory);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    btClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setDefault(true);
    row->addWidget(btClose);
    layout->addLayout(row);

    connect(btCheck, &QPushButton::clicked, this, &TfmAbout::btCheckClick);
    connect(btHistory, &QPushButton::clicked, this, &TfmAbout::btHistoryClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TfmAbout::setUpdateCheckAvailable(bool available)
{
    btCheck->setEnabled(available);
}

void TfmAbout::btCheckClick()
{
    emit checkUpdatesClicked();
}

void TfmAbout::btHistoryClick()
{
    // The name is appended with no separator, so appDir() has to end with one.
    const QString path = appDir() + QStringLiteral("history.txt");
    if (QFileInfo::exists(path) && openWithShell)
        openWithShell(path);
}

}  // namespace corvane
