#include "shell/windows/tfmoptions.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace corvane {

TfmOptions::TfmOptions(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmOptions"));
    setWindowTitle(QStringLiteral("Настройки программы"));

    pgr = new QTabWidget(this);
    pgr->setObjectName(QStringLiteral("pgr"));
    const char* pages[] = {"Спутник.снимки, карты", "Прочие", "Локальная база",
                           "Фильтры", "Источники спутниковых данных", "Графика"};
    QWidget* sources = nullptr;
    for (const char* caption : pages) {
        auto* page = new QWidget(pgr);
        pgr->addTab(page, QString::fromUtf8(caption));
        sources = pgr->count() == 5 ? page : sources;
    }

    auto* form = new QFormLayout(sources);
    edALogin = new QLineEdit(sources);
    edALogin->setObjectName(QStringLiteral("edALogin"));
    edAPassword = new QLineEdit(sources);
    edAPassword->setObjectName(QStringLiteral("edAPassword"));
    edAPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Логин:"), edALogin);
    form->addRow(QStringLiteral("Пароль:"), edAPassword);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgr);
}

}  // namespace corvane
