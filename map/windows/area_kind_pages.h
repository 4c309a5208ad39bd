#pragma once
// The page control of map kinds on the download and deletion pages: one
// page per provider (its kind in the page's "Tag" property), each with the
// check boxes of its layers. Two pages may share a kind (Tag 7).
#include <QString>
#include <QStringList>
#include <QTabWidget>

#include <vector>

class QCheckBox;

namespace corvane {

struct KindPageSpec {
    int tag;
    const char* caption;
    // Check box name, cache code, caption (empty: the layer's name).
    struct Box {
        const char* name;
        const char* code;
        const char* caption = "";
    };
    std::vector<Box> boxes;
};

class AreaKindPages : public QTabWidget {
    Q_OBJECT
public:
    AreaKindPages(const char* name, const std::vector<KindPageSpec>& pages, QWidget* parent);

    // The Tag of the page shown.
    int currentTag() const;
    // The cache codes whose boxes are checked on every page of `tag`.
    QStringList checkedCodes(int tag) const;
    // Shows the first page of `tag`.
    void showTag(int tag);

private:
    struct Entry {
        int tag;
        QString code;
        QCheckBox* box;
    };
    std::vector<Entry> boxes_;
};

// The pages of the deletion page (paMaps2) and of the download page (paMaps).
const std::vector<KindPageSpec>& deletionKindPages();
const std::vector<KindPageSpec>& downloadKindPages();

}  // namespace corvane
