/*
 * Switches the controls of two dialogs on or off and sets two captions, all from the one state
 * that objectDialogsState derives from the data source.
 */
#include "data/windows/object_dialogs.h"

#include "data/windows/tfmaddobject.h"
#include "data/windows/tfmsprobj.h"
#include "shell/options_sources.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <initializer_list>

namespace corvane {

ObjectDialogs::ObjectDialogs(TfmAddObject* properties, TfmSprObj* directory)
    : properties_(properties), directory_(directory)
{
}

void ObjectDialogs::adjustForSource(DataSource source)
{
    const ObjectDialogsState st = objectDialogsState(source);
    // The members are QPointers, so a dialog deleted since construction reads as null and is
    // skipped, just like one passed as null.
    if (TfmAddObject* p = properties_.data()) {
        for (QWidget* w : std::initializer_list<QWidget*>{p->edPass, p->Label11, p->edImeis, p->Label4,
                                                          p->edCount, p->lbCount})
            w->setEnabled(st.service5);
        p->edimei->setEnabled(st.idField);
        p->Label8->setEnabled(st.idField);
        p->Label8->setText(st.idCaption);
        // Set even when service5 has just disabled the label.
        p->Label4->setText(st.imeiCaption);
    }
    if (TfmSprObj* d = directory_.data()) {
        d->btProg->setEnabled(st.service5);
        d->btSMS->setEnabled(st.service5);
    }
}

}  // namespace corvane
