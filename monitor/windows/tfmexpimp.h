#pragma once
// Export and import of the loaded track ("Экспорт/импорт трека"): the
// positions of the loaded track written as a KML file for Google Earth or a
// track point file for OziExplorer (oldest first when chSort is on), and an
// OziExplorer track file read into the messages of the selected object on
// the host's import worker.
#include "data/connection.h"
#include "monitor/gps_point.h"
#include "monitor/plt_import.h"

#include <optional>

#include <QDialog>

class QCheckBox;
class QToolButton;

namespace corvane {

// What the dialog needs of the main window and the program.
class PltImportJob;

class TrackExchangeHost : public PltImportProgress {
public:
    // The loaded track (trackPoints), newest first.
    virtual const TrackPoints& trackPoints() = 0;
    // The selection pickers' period as local day counts.
    virtual std::pair<double, double> selectionPeriod() = 0;
    // Where imported points go: the last selected object, the data-source
    // mode's table, the time offset and now.
    virtual PltImportTarget importTarget() = 0;
    // The parameters of the import's own connection to the program's
    // database; none when the program has no database.
    virtual std::optional<ConnectionParams> importConnection() = 0;
    // Runs the import on its worker; it outlives every import begun.
    virtual PltImportJob& pltImport() = 0;
    // The import's processing box: the map picture under the box saved, the
    // box shown with the text and the main controls disabled (on), or all
    // of it undone (off).
    virtual void importing(bool on) = 0;
    // OperationComplete.
    virtual void complete(const QString& text) = 0;
    // A status-log line.
    virtual void status(const QString& line) = 0;
    // A warning box in place of OperationComplete: the work ended without
    // doing all it was asked to (the text says what was kept).
    virtual void warning(const QString& text) = 0;
    // A file that could not be created, written or opened (the
    // application's error message).
    virtual void fileFailed(const QString& message) = 0;
};

// The dialog's three files: the KML to write (`save`), the track point
// file to write (`save2`) and the track file to read (`open2`).
enum class TrackFile { KmlToWrite, PltToWrite, PltToRead };

// Asks the user for a file; an empty path when cancelled. The dialog asks
// through its own file dialogs unless one is set (tests answer here).
class TrackFileChooser {
public:
    virtual ~TrackFileChooser() = default;
    virtual QString choose(TrackFile which) = 0;
};

class TfmExpImp : public QDialog {
    Q_OBJECT
public:
    explicit TfmExpImp(QWidget* parent = nullptr);

    void setHost(TrackExchangeHost* host) { host_ = host; }

    void btExportGoogleClick();
    void btOziClick();
    // Begins the import of the chosen file and returns; the button stays
    // off until the import has ended.
    void AdvGlowButton1Click();
    bool importRunning() const { return importRunning_; }

    void setFileChooser(TrackFileChooser* chooser) { chooser_ = chooser; }

    QCheckBox* chSort = nullptr;
    QToolButton* btOzi = nullptr;
    QToolButton* AdvGlowButton1 = nullptr;
    QToolButton* btExportGoogle = nullptr;
    QToolButton* AdvGlowButton2 = nullptr;

private:
    bool writeFile(const QString& path, const QByteArray& bytes);
    // The chosen file: through the chooser when set, else a file dialog.
    QString choose(TrackFile which);

    // The status line and the notice of an import's end.
    static void importEnded(TrackExchangeHost* host, const PltImportResult& result);

    TrackExchangeHost* host_ = nullptr;
    TrackFileChooser* chooser_ = nullptr;
    // An import runs (its button is off): a call meanwhile does nothing.
    bool importRunning_ = false;
};

}  // namespace corvane
