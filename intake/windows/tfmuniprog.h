#pragma once
// "Программатор прибора": the settings of one tracking device of type 1.
// The settings for update (the object's first record, blob `hard`) are
// edited on the pages of `opNew`; the settings the device last reported
// (the second record) are shown read-only on `opActual`. Both come from
// the remote service; the first also from a file, and goes back to a file
// or, behind the access code, to the service. The window shows and asks:
// blob `hard` is stored and read by its ObjectRowStore, off the main
// thread, and the click goes on when the store answers (its queued signals,
// taken here for the awaited ticket).
#include "data/device_settings.h"
#include "shell/windows/awaited_answer.h"
#include "intake/device_program.h"
#include "intake/device_settings_exchange.h"
#include "intake/object_row_store.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QAbstractButton;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace corvane {

class ConnectionSource;
class Frame;
class MessageBalloon;
class Objects;
class ProgrammerService;
class StatusLog;
struct all_obj;

class TfmUniprog : public QDialog {
    Q_OBJECT
public:
    explicit TfmUniprog(QWidget* parent = nullptr);

    // What the window works with; the object is found by its id_obj.
    struct Context {
        Objects* objects = nullptr;
        ConnectionSource* connections = nullptr;  // the store's; outlives the window's use
        MessageBalloon* balloon = nullptr;
        StatusLog* statusLog = nullptr;
        Frame* frame = nullptr;
        std::function<bool()> save_f_levels;  // the options of every listed object rewritten
    };
    void setContext(Context context);
    void setObject(qint32 idObj) { idObj_ = idObj; }
    // The remote service (the program's service account).
    void setService(ProgrammerService* service) { service_ = service; }
    qint32 objectId() const { return idObj_; }

    // One set of settings pages: the controls by name.
    struct Pages {
        QTabWidget* pager = nullptr;
        QHash<QString, QLineEdit*> edits;
        QHash<QString, QAbstractButton*> checks;
        QComboBox* cbSched = nullptr;
    };

    QTabWidget* MainPager = nullptr;
    QWidget* opNew = nullptr;
    QWidget* opActual = nullptr;
    Pages fresh;   // opNew: the documented control names
    Pages actual;  // opActual: the same names with "_2"
    QGroupBox* paFirst = nullptr;
    QListWidget* memo = nullptr;
    QPushButton* AdvGlowButton1 = nullptr;  // "Передать настройки прибора на сервер"
    QPushButton* AdvGlowButton2 = nullptr;  // "Сохранить настройки в файл"
    QPushButton* AdvGlowButton3 = nullptr;  // "Загрузить настройки из файла"
    QPushButton* AdvGlowButton4 = nullptr;  // "Загрузить настройки прибора с сервера"
    QPushButton* TeButton2 = nullptr;       // "Закрыть"

    void FormShow();
    void refreshs();
    void refresh_datas();
    void refresh_datas2();
    void refresh_controls2();
    void noedits();
    // The fetch from the service and the storing of what came; it ends
    // with optionsLoaded.
    void load_options();
    void Memo_Lines_Add(const QString& text);
    void AdvEdit1Click(QLineEdit* field);

    void AdvGlowButton1Click();
    void AdvGlowButton2Click();
    void AdvGlowButton3Click();
    void AdvGlowButton4Click();
    void TeButton2Click();

    // The access-code dialog (TfmPassword by default) and the file dialogs
    // (tests answer them): an empty name is a cancelled dialog.
    std::function<bool()> askAccessCode;
    std::function<QString(bool save)> askFileName;

    static constexpr int kMaxLogLines = 100;

    // An answer of the store is awaited: the buttons are disabled meanwhile.
    // Closing the window drops it, and an answer that comes while the
    // program is closing is not followed.
    bool waiting() const { return answer_.waiting(); }

    void done(int result) override;

signals:
    // The end of load_options: bit 0, the settings for update came; bit 1,
    // the actual settings came.
    void optionsLoaded(int flags);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What follows a save of the record, once it is known whether it was
    // stored, with what that step needs.
    enum class AfterSave { LoadActual, ShowFileLoaded, SaveToFile, Upload };
    struct SaveStep {
        AfterSave next = AfterSave::Upload;
        ProgrammerFetch got;  // LoadActual
        int flags = 0;        // LoadActual
        QString file;         // ShowFileLoaded, SaveToFile
    };
    // Checks the form and marks its bad fields; when every field passed,
    // the store keeps the record. `step` follows the answer (at once
    // without a database or on a failed check); a failed store is shown
    // first.
    void savetobase(SaveStep step);
    void afterSave(bool saved, const SaveStep& step);
    // The store's answers: followed for the awaited ticket only.
    void storeSaved(quint64 ticket, const QString& error);
    void storeHardRead(quint64 ticket, const QByteArray& blob, const QString& error);
    // load_options ended with `flags`.
    void optionsDone(int flags);

    Pages buildPages(const QString& suffix, bool editable);
    void showForm(Pages& pages, const ProgramForm& form);
    ProgramForm readForm(const Pages& pages) const;
    void applyRules(Pages& pages);
    all_obj* current();
    void log(const QString& line);
    void doneBalloon(const QString& text);
    void errorBalloon(const QString& text);
    void hideProgress();
    void setBusy(bool busy);
    bool fetchFailed(const ProgrammerFetch& got, quint8 command);
    void loadActual(const ProgrammerFetch& got, int flags);
    void showLoaded(int flags);
    void showPages(int flags);
    void showFileLoaded(const QString& file);
    void upload();

    Context ctx_;
    ProgrammerService* service_ = nullptr;
    qint32 idObj_ = 0;
    ObjectRowStore store_;
    AwaitedAnswer answer_;
    SaveStep afterSave_;           // of the awaited save
    int readFlags_ = 0;            // of the awaited read of the stored blob
    bool showLoadedOptions_ = false;  // load_options was AdvGlowButton4's
};

}  // namespace corvane
