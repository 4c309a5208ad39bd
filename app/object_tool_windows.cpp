/*
 * Asks the map object tools' questions through modal windows taken from app_.forms. The methods
 * that return bool write their reference arguments only after Accepted, so a cancel leaves the
 * caller's values as they were. openLink has no result to pass back and returns when its window
 * closes.
 */
#include "app/object_tool_windows.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>

#include "geo/windows/tfmcomment.h"
#include "geo/windows/tfmpoints.h"
#include "map/windows/tfminet.h"
#include "monitor/windows/tfmobjects.h"
#include "shell/app.h"

namespace corvane {

bool ObjectToolWindows::choosePointSymbol(int& index, QString& text)
{
    TfmPoints* w = app_.forms.fmPoints.data();
    if (!w || w->exec() != QDialog::Accepted)
        return false;
    // With no current row, index is -1 and text comes back empty, still with true.
    index = w->lbStyle->currentRow();
    const QListWidgetItem* item = w->lbStyle->currentItem();
    text = item ? item->text() : QString();
    return true;
}

bool ObjectToolWindows::editComment(QString& text)
{
    TfmComment* w = app_.forms.fmComment.data();
    if (!w)
        return false;
    w->edComment->setText(text);
    if (w->exec() != QDialog::Accepted)
        return false;
    text = w->edComment->text();
    return true;
}

bool ObjectToolWindows::chooseObject(const QStringList& items, int& index)
{
    TfmObjects* w = app_.forms.fmObjects.data();
    if (!w)
        return false;
    w->lbObjects->clear();
    w->lbObjects->addItems(items);
    // Accepting at once gives index 0; an empty list has no row to select and gives -1.
    w->lbObjects->setCurrentRow(0);
    if (w->exec() != QDialog::Accepted)
        return false;
    index = w->lbObjects->currentRow();
    return true;
}

void ObjectToolWindows::openLink(const QString& link)
{
    TfmInet* w = app_.forms.fmInet.data();
    if (!w)
        return;
    w->edUrl->setText(link);
    w->exec();
}

}  // namespace corvane
