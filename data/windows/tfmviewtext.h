#pragma once
// The viewer of an archive file "Просмотр файла...": the SQL text in the
// read-only editor `memo` (Courier New, no word wrap) or the decoded lines
// in the text box `mem` (both scroll bars), one of them shown at a time;
// TeButton2 "Закрыть" closes it.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace corvane {

class TfmViewText : public QDialog {
    Q_OBJECT
public:
    explicit TfmViewText(QWidget* parent = nullptr);

    void showSql(const QString& text);
    void showDecoded(const QString& text);
    void clearTexts();

    QPlainTextEdit* memo = nullptr;
    QPlainTextEdit* mem = nullptr;
    QPushButton* TeButton2 = nullptr;
};

}  // namespace corvane
