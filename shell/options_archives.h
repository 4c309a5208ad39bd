#pragma once
// The work behind the options dialog's archive group: the archive list
// (refresh_olds, sorted by the dialog's oldSortColumn), archiving now,
// deleting, restoring and viewing the ticked or selected archives. The
// program implements it (it needs the database layer); the dialog calls it
// from the buttons and reads the list through the dialog itself.
namespace corvane {

class OptionsArchives {
public:
    virtual ~OptionsArchives() = default;
    virtual void refresh_olds() = 0;
    virtual void btArchOldClick() = 0;
    virtual void btDeleteOldClick() = 0;
    virtual void btRestoreOldClick() = 0;
    virtual void btViewClick() = 0;
};

}  // namespace corvane
