#pragma once
// The settlements directory window over a real table, with a map that
// records where it was asked to go, the dialogs answered by a hook and
// the bookmark fixture's App, balloon and clipboard; the directory's store
// runs on this test's database, and settleDir() waits for its answer.
#include "geo/settlement_store.h"
#include "geo/windows/settlement_browser.h"
#include "geo/windows/tfmdirsett.h"
#include "tests/geo/bookmark_edit_fixture.h"

namespace corvane::test {

class SettlementsFixture : public BookmarkEditFixture, public DirSettMap {
protected:
    void SetUp() override
    {
        BookmarkEditFixture::SetUp();
        if (HasFatalFailure())
            return;
        dir = std::make_unique<TfmDirSett>();
        dir->attach(app, *this, clipboard, *this);
        dir->setConnections(connections.get());
        dir->setDialogRunner([this](QDialog* d) { return dialogAnswer ? dialogAnswer(d) : int(QDialog::Rejected); });
    }
    void TearDown() override
    {
        dir.reset();
        BookmarkEditFixture::TearDown();
    }

    double curLon() const override { return lon; }
    double curLat() const override { return lat; }
    int coordFormat() const override { return 1; }
    void centreOn(double x, double y) override { centred = {x, y}; }

    int settlement(const QString& region, const QString& city, double x, double y)
    {
        QString error;
        const qint64 id = insertSettlementRow(db(), region, city, x, y, &error);
        EXPECT_GE(id, 0) << error.toStdString();
        return int(id);
    }
    // "region/city" of every row, by id.
    QStringList settlements()
    {
        QStringList out;
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT region, city FROM sdir_settlements ORDER BY id")));
        while (q.next())
            out << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString();
        return out;
    }
    BookmarkTree& tree() { return dir->browser->tree; }
    // The directory's awaited answer has come and been shown.
    void settleDir() { ASSERT_TRUE(test::runEventsUntil([this] { return !dir->waiting(); })); }

    std::unique_ptr<TfmDirSett> dir;
    double lon = 37.6;
    double lat = 55.75;
    std::optional<std::pair<double, double>> centred;
};

}  // namespace corvane::test
