// The photo window: a fixed 640 x 480 picture, the comment hidden at every
// showing until "Показать комментарии" is pressed; an unreadable photo
// leaves the picture empty.
#include "geo/bookmarks.h"
#include "geo/windows/tfmmagnify.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

TEST(TfmMagnify, EveryShowingStartsWithTheCommentHidden)
{
    TfmMagnify w;
    EXPECT_EQ(w.size(), QSize(640, 480));
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::green);
    w.setPhoto(photo, QStringLiteral("Ворота склада"));
    for (int showing = 0; showing < 2; ++showing) {
        bool hiddenAtStart = false;
        bool shownAfterClick = false;
        QTimer::singleShot(0, &w, [&] {
            hiddenAtStart = !w.Memo->isVisible() && w.btComment->isVisible() && !w.btClose->isVisible();
            w.btComment->click();
            shownAfterClick = w.Memo->isVisible() && !w.btComment->isVisible() && w.btClose->isVisible();
            w.accept();
        });
        w.exec();
        EXPECT_TRUE(hiddenAtStart) << "showing " << showing;
        EXPECT_TRUE(shownAfterClick) << "showing " << showing;
    }
    EXPECT_EQ(w.Memo->toPlainText(), QStringLiteral("Ворота склада"));
    EXPECT_FALSE(w.Image->pixmap().isNull());
    w.setPhoto(decodePhoto(QByteArray("no picture")), QString());
    EXPECT_TRUE(w.Image->pixmap().isNull());
}

}  // namespace
}  // namespace corvane
