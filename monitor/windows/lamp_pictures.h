#pragma once
// The pictures the lamp animations show, each drawn once when it is first
// asked for (a start draws only what it shows; the 54 globes alone cost a
// noticeable part of a start when drawn together): the wait
// globe (54 pictures, 200 x 163), the turning earth of the processing box
// (11, 36 x 36), the markers of checked positions (4 of 8 x 8 and 4 of
// 4 x 4), the security-program event markers (4, 16 x 16), the car sprites
// (48 x 48, six per picture set), the bookmark flags (4) and the two
// pictures of the link-failure lamp (19 and 20, 32 x 32).
#include <QImage>
#include <QString>
#include <QVector>

#include <mutex>
#include <vector>

class QPainter;

namespace corvane {

class LampPictures {
public:
    static constexpr int kCarSets = 4;

    static const LampPictures& instance();

    const QImage& globe(int frame) const;
    const QImage& earth(int frame) const;
    const QImage& lamp(int frame, bool small) const;
    const QImage& halvorn(int frame) const;
    // Picture 6 x set + k; a number beyond the sets wraps round.
    const QImage& car(int picture) const;
    const QImage& flag(int frame) const;
    // 19 or 20; any other number gives an empty picture.
    const QImage& linkLamp(int picture) const;

private:
    LampPictures();

    // Pictures drawn on first use; a drawn picture never moves, so the
    // references handed out stay valid.
    struct Set {
        int count = 0;
        QImage (*draw)(int) = nullptr;  // every set is drawn by a plain function
        mutable std::vector<QImage> drawn;
        mutable std::vector<bool> ready;
    };
    const QImage& pick(const Set& set, int index) const;

    mutable std::mutex mutex_;
    Set globe_, earth_, lamps_, lamps2_, halvorn_, cars_, flags_, links_;
    QImage none_;
};

// Text in opaque green with a one-pixel black outline; (x, y) is the
// top-left corner of the text.
void drawOutlinedText(QPainter& painter, int x, int y, const QString& text);

}  // namespace corvane
