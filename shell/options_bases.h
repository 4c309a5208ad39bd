#pragma once
// The work behind the four buttons of the options dialog's database page:
// create a database, copy the current one into a file, restore it from a
// file, drop another one. The program implements it (it needs the database
// layer); the dialog calls it from the buttons' clicks. The dialog's
// controls (cbBase_name, chArch, the progress panel) are read through the
// dialog itself.
namespace corvane {

class OptionsBases {
public:
    virtual ~OptionsBases() = default;
    virtual void btCreateBaseClick() = 0;
    virtual void btCopyBaseClick() = 0;
    virtual void btRestoreBaseClick() = 0;
    virtual void TeButton4Click() = 0;
};

}  // namespace corvane
