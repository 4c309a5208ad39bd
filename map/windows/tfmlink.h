#pragma once
// The links window "Ссылки": for the last clicked map point, the address of
// the tile under it at every source, each with a button that copies it.
#include <QDialog>
#include <QHash>

#include <vector>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace corvane {

struct TileLink;

class TfmLink : public QDialog {
    Q_OBJECT
public:
    explicit TfmLink(QWidget* parent = nullptr);

    // Puts each link into its edit; edits not named keep their text.
    void setLinks(const std::vector<TileLink>& links);
    // The edit of a line by its name, nullptr for an unknown name.
    QLineEdit* edit(const QString& name) const;
    // Copies an edit's whole text to the clipboard (the copy buttons).
    void copyEdit(QLineEdit* edit);

    QTabWidget* pages = nullptr;
    QPushButton* btClose = nullptr;  // "Закрыть"

private:
    QHash<QString, QLineEdit*> edits_;
};

}  // namespace corvane
