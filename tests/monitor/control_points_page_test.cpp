// The page "Контрольные точки" of the track settings dialog: its enabling
// rules and the two recalculation buttons with their confirmation and the
// waiting panel.
#include "monitor/windows/tfmsetgps.h"
#include "shell/app.h"

#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Stands in for the control point analysis behind the dialog, so button presses can be checked
// without a real computation. The fixture plugs it into the app's seams and answers each
// confirmation through the balloon's test hook. A press on a button then leads through the
// recorded question to a call here, or to none when the answer is No. The settlements run stays
// open after its call returns, until the test reports the end through the stored asker.
struct Recorder : AnalysisControlPoints {
    std::vector<bool> refreshes;
    int calcs = 0;
    // Runs inside calc_control_points, while the button's click is still being handled, so a test
    // can look at the dialog in the middle of the run.
    std::function<void()> duringCalc;
    SettlementPointsAsker* answer = nullptr;  // told of the computation's end by the test
    void refresh_control_points(bool onlyNew) override { refreshes.push_back(onlyNew); }
    void calc_control_points(QObject*, SettlementPointsAsker* asker) override
    {
        ++calcs;
        if (duringCalc)
            duringCalc();
        answer = asker;
    }
    // Counts into the same calcs, but neither runs duringCalc nor keeps an asker.
    bool calc_control_points_to_end() override
    {
        ++calcs;
        return true;
    }
};

class ControlPointsPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dialog member already exists when SetUp runs, so it has to look up this seam at the
        // press of a button and not in its constructor.
        app.seams.analysis.controlPoints = &recorder;
        // The hook reads answer at each question, so a test may switch between No and Yes as it
        // goes.
        app.balloon.setTestHook([this](BalloonMessage& m) {
            asked << m.title + QLatin1Char('|') + m.text;
            return answer;
        });
    }
    App app;
    Recorder recorder;
    TfmSetGPS dialog{app};
    QStringList asked;
    int answer = MessageBalloon::Yes;
};

TEST_F(ControlPointsPage, SourcesEnableTheirChoices)
{
    const struct {
        bool bookmarks, userMaps;
        bool priority, bookmarkChoice, polygons;
    } cases[] = {
        {true, true, true, true, true},
        {true, false, false, true, false},
        {false, true, false, false, true},
        {false, false, false, false, false},
    };
    for (const auto& c : cases) {
        // The previous case may have disabled and unticked this box; it is restored so that the
        // unticking can be seen again.
        dialog.chPolygons->setEnabled(true);
        dialog.chPolygons->setChecked(true);
        dialog.chContr1->setChecked(c.bookmarks);
        dialog.chContr2->setChecked(c.userMaps);
        // setChecked does not emit clicked, so a real click on some box is needed after setting
        // the sources.
        dialog.chYandex->click();  // every box of the page runs the rules
        EXPECT_EQ(dialog.rb1->isEnabled(), c.priority);
        EXPECT_EQ(dialog.rb2->isEnabled(), c.priority);
        EXPECT_EQ(dialog.rbb1->isEnabled(), c.bookmarkChoice);
        EXPECT_EQ(dialog.rbb2->isEnabled(), c.bookmarkChoice);
        EXPECT_EQ(dialog.chPolygons->isEnabled(), c.polygons);
        EXPECT_EQ(dialog.chPolygons->isChecked(), c.polygons);  // unticked when disabled
    }
}

TEST_F(ControlPointsPage, TheRecalculationAsksThenStartsAFullRunAndCloses)
{
    answer = MessageBalloon::No;
    dialog.btCalcContr->click();
    EXPECT_TRUE(recorder.refreshes.empty());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("Подтвердите!|Процесс может занять длительное время. Вы уверены, что хотите "
                                       "начать пересчет контрольных точек?"));
    answer = MessageBalloon::Yes;
    // A dialog that was never shown is invisible anyway; showing it gives the later check of its
    // closing a meaning.
    dialog.show();
    dialog.btCalcContr->click();
    EXPECT_EQ(recorder.refreshes, std::vector<bool>{false});
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ControlPointsPage, TheSettlementsRunShowsThePanelAndItsButtonStopsIt)
{
    answer = MessageBalloon::No;
    dialog.btCalcContr2->click();
    EXPECT_EQ(recorder.calcs, 0);
    answer = MessageBalloon::Yes;
    app.session.ctrlCalcBreak = true;  // a stale request
    bool panelShown = false;
    bool clearedFirst = false;
    bool stopped = false;
    recorder.duringCalc = [&] {
        // isHidden tells the panel's own state. isVisible would be false here regardless, because
        // the dialog itself is not shown.
        panelShown = !dialog.panel->isHidden();
        clearedFirst = !app.session.ctrlCalcBreak;
        dialog.TeButton2->click();
        stopped = app.session.ctrlCalcBreak;
    };
    dialog.btCalcContr2->click();
    EXPECT_EQ(recorder.calcs, 1);
    EXPECT_TRUE(panelShown);
    EXPECT_TRUE(clearedFirst);
    EXPECT_TRUE(stopped);
    // Until the computation answers, the panel stays and the button is off.
    EXPECT_FALSE(dialog.panel->isHidden());
    EXPECT_FALSE(dialog.btCalcContr2->isEnabled());
    ASSERT_NE(recorder.answer, nullptr);
    // Plays the end of the computation, which must hide the panel and give the button back.
    recorder.answer->settlementPointsEnded();
    EXPECT_TRUE(dialog.panel->isHidden());
    EXPECT_TRUE(dialog.btCalcContr2->isEnabled());
    EXPECT_TRUE(app.session.ctrlCalcBreak);  // the caller sees it was stopped
}

}  // namespace
}  // namespace corvane
