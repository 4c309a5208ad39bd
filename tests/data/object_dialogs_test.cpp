// The object properties dialog and the objects directory follow the data
// source the options dialog hands them.
#include "data/windows/object_dialogs.h"
#include "data/windows/tfmaddobject.h"
#include "data/windows/tfmsprobj.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace corvane {
namespace CORVANE_TU {

// Runs one pair of windows through four data sources in a row and checks which fields are enabled
// and what the captions say. Since the windows are reused, each change must also undo the one
// before: TrackerServer disables edimei and Service5 has to enable it again. ObjectDialogs works
// on windows that it does not own.
TEST(ObjectDialogs, FieldsAndCaptionsFollowTheDataSource)
{
    TfmAddObject properties;
    TfmSprObj directory;
    ObjectDialogs dialogs(&properties, &directory);
    struct Case {
        DataSource source;
        bool gen5;
        bool imei;
        const char* label8;
        const char* label4;
    } cases[] = {{DataSource::RemoteMySql, false, true, "IMEI:", ""},
                 {DataSource::Service, false, true, "IMEI:", ""},
                 {DataSource::TrackerServer, false, false, "ID:", "IMEI:"},
                 {DataSource::Service5, true, true, "ID:", "IMEI:"}};
    for (const Case& c : cases) {
        dialogs.adjustForSource(c.source);
        const int n = toInt(c.source);
        EXPECT_EQ(properties.edPass->isEnabled(), c.gen5) << n;
        EXPECT_EQ(properties.edImeis->isEnabled(), c.gen5) << n;
        EXPECT_EQ(properties.edCount->isEnabled(), c.gen5) << n;
        EXPECT_EQ(properties.edimei->isEnabled(), c.imei) << n;
        EXPECT_EQ(properties.Label8->text(), QString::fromLatin1(c.label8)) << n;
        EXPECT_EQ(properties.Label4->text(), QString::fromLatin1(c.label4)) << n;
        EXPECT_EQ(directory.btProg->isEnabled(), c.gen5) << n;
        EXPECT_EQ(directory.btSMS->isEnabled(), c.gen5) << n;
    }
}

// The properties window is deleted while dialogs still refers to it, so the next change must
// notice that and still reach the directory.
TEST(ObjectDialogs, AWindowGoneIsLeftAlone)
{
    auto* properties = new TfmAddObject;
    TfmSprObj directory;
    ObjectDialogs dialogs(properties, &directory);
    dialogs.adjustForSource(DataSource::TrackerServer);
    // btProg has to be off first; only then does finding it on at the end prove that the second
    // call did its work.
    ASSERT_FALSE(directory.btProg->isEnabled());
    delete properties;
    dialogs.adjustForSource(DataSource::Service5);
    EXPECT_TRUE(directory.btProg->isEnabled());
}

}  // namespace
}  // namespace corvane
