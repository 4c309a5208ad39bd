#pragma once
// The user's own style of graphic primitives and its named profiles. The
// profiles are read and written by a store off the main thread: the dialog
// asks, keeps its profile buttons disabled until the answer, and shows the
// answer. A list that did not read keeps what is shown and the failure is
// said; an answer after the dialog is gone, or while the program closes,
// does nothing.
#include <QDialog>
#include <QPointer>

#include <vector>

#include "geo/primitive_profiles.h"
#include "geo/style_profiles_store.h"
#include "map/object_tool_data.h"
#include "shell/windows/awaited_answer.h"

class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QSpinBox;
class QToolButton;

namespace corvane {

// What the dialog reads and changes (the primitives wiring).
class UserStyleHost {
public:
    virtual ~UserStyleHost() = default;
    virtual DrawStyle& drawStyle() = 0;
    // The style shown again everywhere and copied into the presets' user rows.
    virtual void refresh_params_obj() = 0;
    // The colour dialog, starting at `colour`: true on OK.
    virtual bool chooseColour(QColor& colour) = 0;
    // fmHatch: true on OK with the fill value.
    virtual bool chooseFill(int& fill) = 0;
    // fmNameProfile: true on OK with the name.
    virtual bool chooseProfileName(QString& name) = 0;
    // The label edit of fmComment.
    virtual void setNoteText(const QString& text) = 0;
    // A Yes/No question: true on Yes.
    virtual bool confirm(const QString& title, const QString& text) = 0;
    // A profile request failed.
    virtual void profileError(const QString& text) = 0;
};

class TfmUserGraph : public QDialog {
    Q_OBJECT
public:
    explicit TfmUserGraph(QWidget* parent = nullptr);

    UserStyleHost* host = nullptr;
    // The store the profiles are read from and written to (it may go
    // before the dialog).
    void setStore(StyleProfilesStore* store);

    QComboBox* cbProfile = nullptr;
    QToolButton* btAdd = nullptr;
    QToolButton* btDel = nullptr;
    QToolButton* imContour_color = nullptr;
    QSpinBox* spContour_width = nullptr;
    QComboBox* cbContour_dash = nullptr;
    QComboBox* cbContour_alpha = nullptr;
    QToolButton* imPaint_color = nullptr;
    QToolButton* imPaint_hatch = nullptr;
    QComboBox* cbPaint_alpha = nullptr;
    QSpinBox* spFont_Size = nullptr;
    QDialogButtonBox* buttons = nullptr;

    // The editor asks for type 1 (lines) or 2 (areas); the profile list is
    // read again at the next show when the type changed.
    void setProfileType(int type);
    int profileType() const { return type_; }
    bool reloadPending() const { return reload_; }
    // Asks for the profile list of the type; it is shown when it comes.
    // The list of another type is cleared at once.
    void refreshProfiles();
    // A request asked of the store and not answered yet.
    bool waiting() const { return awaited_.waiting(); }
    // The profiles of the list, in its order.
    const std::vector<ProfileRow>& profiles() const { return rows_; }
    // Shows a style in the pictures and the controls (refresh_params_obj).
    void showStyle(const DrawStyle& style);

    // -- the actions of the controls --
    void chooseProfile(int index);
    void addProfileClick();
    void deleteProfileClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QFormLayout* buildStyleForm();
    void connectStyle();
    void changed();
    void ask(quint64 ticket);
    void answered(quint64 ticket, const StyleProfilesAnswer& answer);
    void showRows(const std::vector<ProfileRow>& rows);

    int type_ = 0;
    int shownType_ = 0;  // the type of the list shown
    bool reload_ = true;
    bool readAgain_ = false;  // asked for the list while a request ran
    std::vector<ProfileRow> rows_;
    QPointer<StyleProfilesStore> store_;
    AwaitedAnswer awaited_;
};

}  // namespace corvane
