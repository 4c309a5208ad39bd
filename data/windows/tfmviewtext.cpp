/*
 * Builds a dialog with two plain text editors in one column and switches between them. The
 * constructor creates the children once; each show method then hides one editor before it fills
 * and shows the other, so a single text is on view. The hidden editor keeps its text until it is
 * filled again or clearTexts() empties both.
 */
#include "data/windows/tfmviewtext.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

TfmViewText::TfmViewText(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmViewText"));
    setWindowTitle(QStringLiteral("Просмотр файла..."));
    resize(800, 500);
    auto* column = new QVBoxLayout(this);
    memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("memo"));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("Courier New"));
    // The hint lets Qt pick another fixed-pitch font where Courier New is not installed.
    mono.setStyleHint(QFont::Monospace);
    memo->setFont(mono);
    column->addWidget(memo);
    mem = new QPlainTextEdit(this);
    mem->setObjectName(QStringLiteral("mem"));
    mem->setLineWrapMode(QPlainTextEdit::NoWrap);
    mem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(mem);
    // A dialog opened before any show call thus has the empty memo on view.
    mem->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    TeButton2 = new QPushButton(QStringLiteral("Закрыть"), this);
    TeButton2->setObjectName(QStringLiteral("TeButton2"));
    buttons->addWidget(TeButton2);
    column->addLayout(buttons);
    connect(TeButton2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmViewText::showSql(const QString& text)
{
    mem->hide();
    memo->setPlainText(text);
    memo->show();
}

void TfmViewText::showDecoded(const QString& text)
{
    memo->hide();
    mem->setPlainText(text);
    mem->show();
}

void TfmViewText::clearTexts()
{
    memo->clear();
    mem->clear();
}

}  // namespace corvane
