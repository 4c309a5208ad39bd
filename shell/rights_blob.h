#pragma once
// The rights file kept in blob `granted` of table granted: one user's 14
// rights and the objects he may see. Text lines ended by CR LF:
//
//   ver2
//   14                      number of right lines
//   1 / 0                   right 1 .. right 14
//   m                       number of allowed objects
//   id                      one object id per line, m lines
//
// The older form has no marker and no counts: lines 1..14 are the rights and
// there is no object list.
#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <array>

namespace corvane {

inline constexpr int kRightsCount = 14;
// Longest text of one right and of a login or password.
inline constexpr int kRightTextLength = 16;
inline constexpr int kLoginLength = 64;

using Rights = std::array<QString, kRightsCount>;

// The rights numbered from 1, as the dialogs and the checks name them.
enum Right : int {
    RightManualDownload = 1,     // manual tile download
    RightOptions = 2,            // the options dialog
    RightAdmin = 3,              // the administration dialog
    RightBookmarks = 4,          // editing bookmarks
    RightLaidRoutes = 5,         // editing laid routes
    RightSatSettings = 6,        // the satellite-data settings
    RightGraphicEditor = 7,      // the primitives editor
    RightDeleteRemote = 8,       // deleting the remote database's data
    RightSyncObjects = 9,        // synchronising the objects directory
    RightEditObjects = 10,       // editing the objects directory
    RightAckAllAlarms = 11,      // acknowledging all alarms at once
    RightScheduleTimes = 12,     // correcting the times of putting on / taking off a timetable
    RightDeleteSchedule = 13,    // deleting a finished timetable run
    RightRemoteProgramming = 14, // remote programming and SMS templates
};

// Every right "1".
Rights allRights();

struct RightsFile {
    Rights rights;
    QVector<qint32> objects;
    bool ver2 = false;
    // Lines that were missing or unreadable and what was taken for them.
    QStringList notes;
};

// Reads a rights file. In the ver2 form a right line missing at the end
// counts as "0" (nothing is granted that was not written); in the older form
// it counts as "1", as that form always did. Right lines beyond 14 are
// skipped. Object lines that are missing or not a 32-bit number are left out
// of the list (noted). An empty blob (a row whose file was never stored)
// grants nothing.
RightsFile readRightsFile(const QByteArray& blob);

// The ver2 file of these rights and objects; each right is written "1" when
// it is exactly "1", else "0".
QByteArray writeRightsFile(const Rights& rights, const QVector<qint32>& objects);

// The check every editing action makes: right 12 is granted only when its
// text is exactly "1"; every other right is refused only when it is exactly
// "0". A value outside the enum's range is refused.
bool rightAllows(const Rights& rights, Right right);

}  // namespace corvane
