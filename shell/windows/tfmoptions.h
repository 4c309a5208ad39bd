#pragma once
// The options dialog "Настройки программы": one pager `pgr` of six pages
// (tile sources, other switches, local database, filters, data sources,
// graphics). The application menu opens it on a chosen page.
//
// Which control holds which setting is the table of shell/options_mapping.h;
// the dialog only moves values between that table and its widgets (found by
// objectName). Apply is shell/options_apply.h, the data-source table
// shell/options_sources.h.
#include "shell/options_apply.h"
#include "shell/options_archives.h"
#include "shell/options_bases.h"
#include "shell/options_mapping.h"
#include "shell/options_service.h"

#include <QColor>
#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QFrame;
class QProgressBar;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;

namespace corvane {

class App;
class ObjectDialogsSource;

class TfmOptions : public QDialog {
    Q_OBJECT
public:
    // Without an App the dialog takes it from its parent when that is the
    // main window; with neither, Apply has nothing to work on and does nothing.
    explicit TfmOptions(QWidget* parent = nullptr);
    TfmOptions(App& app, QWidget* parent);
    ~TfmOptions() override;

    QTabWidget* pgr = nullptr;
    // Controls the other parts of the program reach.
    QLineEdit* edALogin = nullptr;
    QLineEdit* edAPassword = nullptr;
    QComboBox* cbSourceData = nullptr;
    QComboBox* cbBase_name = nullptr;
    // The database page's maintenance: its buttons, the archive switch and
    // the progress panel (hidden until a job runs).
    QPushButton* btCreateBase = nullptr;
    QPushButton* btCopyBase = nullptr;
    QPushButton* btRestoreBase = nullptr;
    QPushButton* TeButton4 = nullptr;
    QCheckBox* chArch = nullptr;
    QFrame* panel = nullptr;
    QLabel* lb = nullptr;
    QLabel* lab2 = nullptr;
    QLabel* lbTcpNote = nullptr;  // beside the port: localhost with a port means TCP
    QProgressBar* pbar1 = nullptr;
    QProgressBar* pbar2 = nullptr;
    QComboBox* cbComSpeed = nullptr;
    QComboBox* cbLanguage = nullptr;
    QCheckBox* chEmbedMysql = nullptr;
    QCheckBox* chCab = nullptr;
    QCheckBox* chBlocks = nullptr;  // "Отобразить имена блоков": read by the map, not stored
    QLineEdit* edCount = nullptr;
    QLineEdit* edCache = nullptr;
    // The archive group: the list of archives, its buttons and the view switch.
    QTreeWidget* lbOld = nullptr;
    QPushButton* btArchOld = nullptr;
    QPushButton* btDeleteOld = nullptr;
    QPushButton* btRestoreOld = nullptr;
    QPushButton* btView = nullptr;
    QCheckBox* chSQL = nullptr;
    QLabel* imCenterPaint = nullptr;
    QLabel* imCenterBorder = nullptr;
    // The six "Применить" buttons, page by page.
    QPushButton* btAppGoogle = nullptr;
    QPushButton* btAppOther = nullptr;
    QPushButton* btApplyRMySQL = nullptr;
    QPushButton* TeButton3 = nullptr;
    QPushButton* btApply = nullptr;
    QPushButton* TeButton1 = nullptr;
    // Buttons of the remote service (their work belongs to the intake).
    QPushButton* btChange = nullptr;
    QPushButton* btCount = nullptr;
    QPushButton* blClean = nullptr;
    QPushButton* btDemo = nullptr;

    // -- values of the stored controls (by objectName, see OptionValues) --
    OptionValues values() const;
    void setValues(const OptionValues& values);
    // Every control from the settings, then the dependent states.
    void restoreFromSettings();
    // The databases FillBases listed: the items of cbBase_name.
    void setBases(const QStringList& bases);
    QStringList bases() const;

    // -- operations --
    OptionsApply* applier() { return applier_.get(); }
    // The work of the database page's buttons (the program hands it in);
    // without it the buttons are disabled.
    void setBaseTools(OptionsBases* tools);
    OptionsBases* baseTools() const { return baseTools_; }
    // The work of the archive group (the program hands it in); without it
    // its buttons are disabled and the list stays empty.
    void setArchiveTools(OptionsArchives* tools);
    OptionsArchives* archiveTools() const { return archiveTools_; }
    // The work of the remote-service buttons btChange and blClean (the
    // program hands it in); without it their clicks do nothing.
    void setServiceTools(OptionsService* tools);
    // FormShow: the window layout and settings saved, the counter shown,
    // the filter and source controls brought in line, the archive list
    // filled.
    void FormShow();
    // Apply, for all six "Применить" buttons.
    ApplyOutcome btAppGoogleClick();
    // Shows the controls that suit the source chosen in cbSourceData and
    // adjusts the object dialogs handed in by setObjectDialogs.
    void refresh_src();
    void setObjectDialogs(std::shared_ptr<ObjectDialogsSource> dialogs);
    // cbLanguage offers every language found and shows `index`, without its
    // change signal; follows the language manager's languageChanged.
    void showLanguage(int index);
    // Number fields that fell back to their defaults at Apply: marked with
    // the reason as their hint, their page shown; cleared at the next show.
    void markFellBack(const QList<OptionFieldError>& fields);

    // -- small handlers --
    void chFalseCrdClick(int preset);  // 1..3
    void chFltSatClick(int preset);    // 1..3
    void chAnonimClick();
    void chFolderNETClick();
    void btBrowseClick();
    void chBadClick();
    void grProxyClick();
    void chProxyAutClick();
    void chUseAlertClick();
    void TeButton2Click(int tag);  // 0 check all, 1 uncheck all, 2 invert the archive list
    // The archive list: its rows (name, creation time, size) unticked in
    // alternating colours, the ticked names, the current name, and the row
    // being restored shown with its caption in lb.
    void showOldList(const QVector<QStringList>& rows);
    QStringList tickedOlds() const;
    QString currentOld() const;
    void showRestoring(const QString& caption, const QString& name);
    void lbOldColumnClick(int column);
    void chEmbedMysqlClick();
    void refreshTcpNote();
    void chCabClick();
    void imCenterPaintClick();
    void imCenterBorderClick();
    void btDemoClick();
    void chBlocksClick();
    // The remote-service buttons; btChange, blClean and btCount are
    // disabled while an exchange runs.
    void blCleanClick();
    void btChangeClick();
    void btCountClick();

    // -- what the dialog asks of the outside --
    // The colour dialog: the chosen colour, none on Cancel.
    std::function<std::optional<QColor>(const QColor& initial)> pickColor;
    // The folder chooser: the chosen path, none on Cancel (default
    // TfmSelectPath).
    std::function<std::optional<QString>(const QString& initial)> pickFolder;
    // The archive list's sort column (0 name, 1 creation time, 2 size).
    int oldSortColumn = 0;
    // The change window TfmChangePassword: its fields, none on Cancel.
    std::function<std::optional<CredentialChange>()> askCredentials;

signals:
    // FormShow, before the settings are saved: the window and panel layout
    // is to be written into them (get_pos_windows).
    void windowLayoutWanted();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void buildTilesPage(QWidget* page);
    void buildOtherPage(QWidget* page);
    void buildLocalBasePage(QWidget* page);
    void buildFiltersPage(QWidget* page);
    void buildSourcesPage(QWidget* page);
    void buildGraphicsPage(QWidget* page);
    void wireApp();
    void refreshDependents();
    void clearFellBack();
    void showPageOf(QWidget* control);
    void refreshLoginEnabled();
    void pickCenterColour(QLabel* image, qint32 Settings::*field);
    void paintSwatch(QLabel* image, quint32 bgr);
    // The control and its caption label shown / enabled together.
    void setShown(QWidget* control, bool shown);
    void setOn(QWidget* control, bool enabled);
    QWidget* control(const QString& name) const;
    template <class T>
    T* control(const char* name) const
    {
        return findChild<T*>(QString::fromLatin1(name));
    }

    App* app_ = nullptr;
    std::unique_ptr<OptionsApply> applier_;
    OptionsBases* baseTools_ = nullptr;
    OptionsArchives* archiveTools_ = nullptr;
    OptionsService* serviceTools_ = nullptr;
    void setServiceButtons(bool enabled);
    std::unique_ptr<OptionsShell> shellPart_;
    std::shared_ptr<ObjectDialogsSource> objectDialogs_;
    QHash<QWidget*, QLabel*> labels_;
};

}  // namespace corvane
