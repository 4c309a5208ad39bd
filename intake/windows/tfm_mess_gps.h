#pragma once
// The incoming-messages window "Загрузчик сообщений" (`TfmMessGps`): a
// stay-on-top list of the messages the data sources have just stored and
// the records they rejected, newest first, with an object filter.
#include <QPoint>
#include <QWidget>
#include <array>
#include <optional>

#include "intake/mess_auto.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace corvane {

class MessagesModel;

class TfmMessGps : public QWidget {
    Q_OBJECT
public:
    explicit TfmMessGps(QWidget* parent = nullptr);

    // Appends a batch, refreshes the filter list and keeps its choice.
    void addtotable(const mess_auto_array& entries);
    // Fits the four columns to their texts; the language switch calls it
    // by name after it has written the new headers.
    Q_INVOKABLE void auto_size();

    MessagesModel* model() const { return m_model; }

    // Shows the window on top: where the user last left it, or the first
    // time in the lower right corner of `freeArea` (global coordinates: the
    // main window's map area, clear of the ribbon and its menu), made
    // smaller where the area is smaller than the window.
    void showIn(const QRect& freeArea);

signals:
    // The window was closed: the main window releases `btMessGPS`.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void TeButton1Click();  // "Очистить окно"
    void cbObjectsChange();
    void refillObjects();
    void measureRows(int first, int last);

    MessagesModel* m_model;
    QTableView* m_tbl;
    QComboBox* m_cbObjects;
    QPushButton* m_clear;
    QPushButton* m_close;
    QLabel* m_label;
    std::array<int, 4> m_widest{};
    // Where the frame's top left was when the window was last hidden.
    std::optional<QPoint> m_place;
};

}  // namespace corvane
