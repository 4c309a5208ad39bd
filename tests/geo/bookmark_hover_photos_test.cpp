// The hover hint's photos: asked once, kept when answered (a missing row
// too), asked again after a failed read or a reread, and at most kKept kept.
#include "geo/bookmark_hover_photos.h"

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

using Look = BookmarkHoverPhotos::Look;

TEST(BookmarkHoverPhotos, AnIdIsAskedOnceAndKeptWhenAnswered)
{
    BookmarkHoverPhotos photos;
    BookmarkPhotoRow row;
    EXPECT_EQ(photos.look(7, &row), Look::Ask);
    EXPECT_EQ(photos.look(7, &row), Look::Asked);
    photos.answered(7, BookmarkPhotoRow{QStringLiteral("p"), QByteArray("jpeg")});
    EXPECT_EQ(photos.look(7, &row), Look::Kept);
    EXPECT_EQ(row.name, QStringLiteral("p"));
    EXPECT_EQ(row.photo, QByteArray("jpeg"));
    // A missing row is kept as missing: not asked on every move.
    EXPECT_EQ(photos.look(8, &row), Look::Ask);
    photos.answered(8, std::nullopt);
    EXPECT_EQ(photos.look(8, &row), Look::Missing);
}

TEST(BookmarkHoverPhotos, AFailedReadAndAForgetAskAgain)
{
    BookmarkHoverPhotos photos;
    EXPECT_EQ(photos.look(1, nullptr), Look::Ask);
    photos.failed(1);
    EXPECT_EQ(photos.look(1, nullptr), Look::Ask);
    photos.answered(1, BookmarkPhotoRow{});
    photos.forget();
    EXPECT_EQ(photos.look(1, nullptr), Look::Ask);
    // An answer to a read asked before the forget is older than the reread.
    photos.forget();
    photos.answered(1, BookmarkPhotoRow{QStringLiteral("old"), {}});
    EXPECT_EQ(photos.look(1, nullptr), Look::Ask);
}

TEST(BookmarkHoverPhotos, AtMostKKeptTheOldestDroppedFirst)
{
    BookmarkHoverPhotos photos;
    const int n = BookmarkHoverPhotos::kKept + 3;
    for (int id = 0; id < n; ++id) {
        ASSERT_EQ(photos.look(id, nullptr), Look::Ask);
        photos.answered(id, BookmarkPhotoRow{QString::number(id), {}});
    }
    EXPECT_EQ(photos.kept(), BookmarkHoverPhotos::kKept);
    EXPECT_EQ(photos.look(0, nullptr), Look::Ask);
    BookmarkPhotoRow row;
    EXPECT_EQ(photos.look(n - 1, &row), Look::Kept);
    EXPECT_EQ(row.name, QString::number(n - 1));
}

}  // namespace
}  // namespace corvane
