#pragma once
// "Закладка", the bookmark editor: a plain bookmark (name, radius,
// comment, a photo of at most 500000 bytes), a road sign picked from its
// group's pictures in rows of five 66-pixel cells, or a web camera (name
// and link). OK closes only when the page's values are complete; the
// result is read from the dialog afterwards. The editor also renames a
// group (its name alone, "***" for the position).
#include <QByteArray>
#include <QDialog>
#include <QImage>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;

namespace corvane {

class MessageBalloon;
class SignPictures;

class TfmAddP : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddP(QWidget* parent = nullptr);

    enum Kind { Plain = 0, RoadSign = 1, Camera = 2 };

    QTabWidget* pgr = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* edCrd = nullptr;
    QLineEdit* edRadius = nullptr;
    QPlainTextEdit* memo = nullptr;
    QLabel* Image1 = nullptr;
    QComboBox* cbSigns = nullptr;
    QScrollArea* sbSigns = nullptr;
    QLineEdit* edName2 = nullptr;
    QLineEdit* edCrd2 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;

    // Where the sign pictures and the refusal message come from.
    void setSignPictures(const SignPictures* signs) { signs_ = signs; }
    void setBalloon(MessageBalloon* balloon) { balloon_ = balloon; }

    // A new bookmark at a position shown as `crdText`.
    void prepareNew(const QString& crdText, int radius);
    // An existing bookmark: the page of its kind, its values.
    void prepareEdit(const QString& crdText, const QString& name, const QString& comment, int radius,
                     const QImage& photo);
    // A group: its name only.
    void prepareGroup(const QString& name);

    // -- handlers --
    void TeButton1Click();  // OK
    void TeButton2Click();  // Отмена
    // Image1Click after the file is chosen: false (and the refusal shown)
    // for a file over kMaxPhotoBytes or one that cannot be read.
    bool choosePhoto(const QString& fileName);
    void cbSignsChange();
    void RefreshImages();
    // ImageMouseDown on the picture of sign `index`.
    void chooseSign(int index);

    // -- the result, after OK --
    Kind kind() const { return kind_; }
    // The row's name: the plain name, "grNNsgNN" or "[cam]" + name.
    QString resultName() const;
    // The entered radius, or `fallback` when it is not an integer.
    int resultRadius(int fallback) const;
    // The memo (plain) or the link (camera); empty for a sign.
    QString resultComment() const;
    bool hasNewPhoto() const { return photoChosen_; }
    const QByteArray& newPhoto() const { return photo_; }
    int signGroup() const { return signGroup_; }
    int chosenSign() const { return sign_; }
    // The frame of each sign cell, the picture of each sign (for tests).
    const std::vector<QLabel*>& signFrames() const { return frames_; }
    const std::vector<QLabel*>& signImages() const { return images_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearPhoto();
    void resetValues();

    const SignPictures* signs_ = nullptr;
    MessageBalloon* balloon_ = nullptr;
    QWidget* signBox_ = nullptr;
    std::vector<QLabel*> frames_;
    std::vector<QLabel*> images_;
    Kind kind_ = Plain;
    int signGroup_ = 0;
    int sign_ = -1;
    bool groupMode_ = false;
    bool photoChosen_ = false;
    QByteArray photo_;
};

}  // namespace corvane
