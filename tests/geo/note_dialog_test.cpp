// The note dialog: Enter in the line is OK, the text is kept between uses
// and comes back only on OK; on show the line has the focus, all selected.
#include "geo/windows/tfmcomment.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

TEST(NoteDialog, EnterIsOkAndTheTextStaysForTheNextUse)
{
    TfmComment d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Примечание"));
    EXPECT_EQ(d.buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
    d.edComment->setText(QStringLiteral("пробка"));
    bool selectedOnShow = false;
    QTimer::singleShot(0, &d, [&] {
        selectedOnShow = d.edComment->selectedText() == QStringLiteral("пробка");
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(d.edComment, &press);
    });
    QString text;
    ASSERT_TRUE(d.ask(&text));
    EXPECT_TRUE(selectedOnShow);
    EXPECT_EQ(text, QStringLiteral("пробка"));

    // Cancelled: false, the caller's text untouched, the line kept.
    QTimer::singleShot(0, &d, [&] { d.buttons->button(QDialogButtonBox::Cancel)->click(); });
    QString other = QStringLiteral("прежний");
    EXPECT_FALSE(d.ask(&other));
    EXPECT_EQ(other, QStringLiteral("прежний"));
    EXPECT_EQ(d.edComment->text(), QStringLiteral("пробка"));
}

}  // namespace
}  // namespace corvane
