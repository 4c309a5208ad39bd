/*
 * Builds a dialog of tabs from the rows of tileLinkRows(), one line with an edit and a copy button
 * per row. The constructor files each edit in edits_ under its object name. setLinks() and edit()
 * later find the edits by that name, so the names in the links must match those in the row table.
 */
#include "map/windows/tfmlink.h"

#include <QClipboard>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "map/tile_links.h"

namespace corvane {

TfmLink::TfmLink(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmLink"));
    setWindowTitle(QStringLiteral("Ссылки"));
    resize(640, 360);
    auto* layout = new QVBoxLayout(this);
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(pages);

    // The first four pages (Google, Yandex, Yahoo, Kosmosnimki) are read-only.
    QHash<QString, QFormLayout*> forms;
    for (const TileLinkRow& row : tileLinkRows()) {
        const QString page = QString::fromUtf8(row.page);
        // The first use of a page name inserts a null pointer, and the reference lets the new form
        // be stored straight into the hash. Tabs therefore appear in the order in which their
        // names first occur. The reference must not be kept past another insertion, which may move
        // the entries.
        QFormLayout*& form = forms[page];
        if (!form) {
            auto* w = new QWidget(pages);
            form = new QFormLayout(w);
            pages->addTab(w, page);
        }
        QWidget* host = form->parentWidget();
        auto* edit = new QLineEdit(host);
        edit->setObjectName(QString::fromLatin1(row.edit));
        // count() is the number of tabs made so far, which is this row's own tab position only
        // while the rows of a page stand together. A row added to an early page after the fifth
        // tab exists would get an editable line.
        edit->setReadOnly(pages->count() <= 4);
        auto* button = new QPushButton(QStringLiteral("Копировать"), host);
        button->setObjectName(QString::fromLatin1(row.button));
        auto* line = new QHBoxLayout;
        line->addWidget(edit, 1);
        line->addWidget(button);
        auto* label = new QLabel(QString::fromUtf8(row.label), host);
        label->setObjectName(QStringLiteral("lb") + edit->objectName());
        form->addRow(label, line);
        // Names must be unique: a second edit with the same name would replace the first here, and
        // setLinks() would no longer reach the first.
        edits_.insert(edit->objectName(), edit);
        connect(button, &QPushButton::clicked, this, [this, edit] { copyEdit(edit); });
    }

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    bottom->addWidget(btClose);
    layout->addLayout(bottom);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmLink::setLinks(const std::vector<TileLink>& links)
{
    // value() gives a null pointer for a name without an edit, so such a link is skipped.
    for (const TileLink& l : links)
        if (QLineEdit* e = edits_.value(l.edit))
            e->setText(l.url);
}

QLineEdit* TfmLink::edit(const QString& name) const { return edits_.value(name); }

void TfmLink::copyEdit(QLineEdit* edit)
{
    // The selection shows the user what was copied; the clipboard gets the full text whatever was
    // selected before. The edit must not be null, though edit() can return null for an unknown
    // name.
    edit->selectAll();
    if (QClipboard* clip = QGuiApplication::clipboard())
        clip->setText(edit->text());
}

}  // namespace corvane
