/*
 * Builds a tab widget of map-layer check boxes from a table and reports which layer codes are
 * checked. The constructor turns each KindPageSpec into a page and records its boxes in boxes_
 * with their tag and code. checkedCodes reads that list, while currentTag and showTag work from
 * the "Tag" property of the pages. Two static tables supply the pages for deletion and for
 * download.
 */
#include "map/windows/area_kind_pages.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "map/tile_sources.h"

namespace corvane {

AreaKindPages::AreaKindPages(const char* name, const std::vector<KindPageSpec>& pages,
                             QWidget* parent)
    : QTabWidget(parent)
{
    setObjectName(QString::fromLatin1(name));
    for (const KindPageSpec& spec : pages) {
        auto* page = new QWidget(this);
        page->setProperty("Tag", spec.tag);
        auto* layout = new QVBoxLayout(page);
        for (const KindPageSpec::Box& b : spec.boxes) {
            QString caption = QString::fromUtf8(b.caption);
            // An empty caption is replaced by the tile source's name; if no source is found for
            // the code, the caption stays empty.
            if (caption.isEmpty())
                if (const TileSource* s = tileSourceByCode(QLatin1String(b.code)))
                    caption = s->name();
            auto* box = new QCheckBox(caption, page);
            box->setObjectName(QString::fromLatin1(b.name));
            layout->addWidget(box);
            // The entry has its own copy of tag and code, so the specs need not outlive the
            // constructor.
            boxes_.push_back({spec.tag, QString::fromLatin1(b.code), box});
        }
        layout->addStretch(1);
        addTab(page, QString::fromUtf8(spec.caption));
    }
}

int AreaKindPages::currentTag() const
{
    const QWidget* page = currentWidget();
    // 0 means that no page is shown; the tables below use tags 1 to 8.
    return page ? page->property("Tag").toInt() : 0;
}

QStringList AreaKindPages::checkedCodes(int tag) const
{
    QStringList out;
    // Goes by tag and not by page, so tag 7 collects from both pages that carry it, in table
    // order.
    for (const Entry& e : boxes_)
        if (e.tag == tag && e.box->isChecked())
            out << e.code;
    return out;
}

void AreaKindPages::showTag(int tag)
{
    // Stops at the first match: tag 7 opens "Прочие 1", not "OpenStreetMap". An unknown tag leaves
    // the current page as it is.
    for (int i = 0; i < count(); ++i)
        if (widget(i)->property("Tag").toInt() == tag) {
            setCurrentIndex(i);
            return;
        }
}

const std::vector<KindPageSpec>& deletionKindPages()
{
    static const std::vector<KindPageSpec> pages = {
        {1, "Google",
         {{"chch1", "kh"}, {"chch2", "tt"}, {"chch3", "mt"}, {"chch4", "pt"}, {"chch5", "wi"},
          {"chch6", "ph"}, {"chch7", "us", "Привязанные растровые карты"}}},
        {2, "Yandex", {{"chch8", "y1"}, {"chch9", "y2"}, {"chch10", "y3"}}},
        {3, "Yahoo!", {{"chch11", "ys"}, {"chch12", "yh"}, {"chch13", "ym"}}},
        {4, "Kosmosnimki", {{"chch14", "k1"}, {"chch15", "k2"}}},
        {5, "Virtual Earth", {{"chch16", "v1"}, {"chch17", "v2"}}},
        {6, "Mail", {{"chch18", "m1"}, {"chch19", "m2"}}},
        {7, "Прочие 1",
         {{"chch20", "gu"}, {"chch22", "in"}, {"chch23", "mm"}, {"chch24", "rl"},
          {"chch25", "w1"}, {"chch26", "w2"}, {"chch30", "w3"}}},
        {7, "OpenStreetMap", {{"chch27", "os"}, {"chch28", "o2"}, {"chch29", "o3"}}},
        {8, "Прочие 2", {{"chch21", "ea"}}},
    };
    return pages;
}

const std::vector<KindPageSpec>& downloadKindPages()
{
    // The layers differ from the deletion table: y4, y5, y6 and te are only here, us is only
    // there.
    static const std::vector<KindPageSpec> pages = {
        {1, "Google",
         {{"ch1", "kh"}, {"ch2", "tt"}, {"ch3", "mt"}, {"ch4", "pt"}, {"ch5", "wi"},
          {"ch6", "ph"}}},
        {2, "Yandex",
         {{"chY1", "y1"}, {"chY2", "y2"}, {"chY3", "y3"}, {"chY4", "y4"}, {"chY5", "y5"},
          {"chY6", "y6"}}},
        {3, "Yahoo!", {{"chYa1", "ys"}, {"chYa2", "yh"}, {"chYa3", "ym"}}},
        {4, "Kosmosnimki", {{"chKsm1", "k1"}, {"chKsm2", "k2"}}},
        {5, "Virtual Earth", {{"chVea1", "v1"}, {"chVea2", "v2"}}},
        {6, "Mail", {{"chMail1", "m1"}, {"chMail2", "m2"}}},
        {7, "Прочие 1",
         {{"chTele2", "te"}, {"chWik1", "w1"}, {"chWik2", "w2"}, {"chWIk3", "w3"},
          {"chGurtam", "gu"}, {"chIngitRU", "in"}, {"chMultimap", "mm"}, {"chRelFree", "rl"}}},
        {7, "OpenStreetMap", {{"chOSMap", "os"}, {"chOSMap2", "o2"}, {"chOSMap3", "o3"}}},
        {8, "Прочие 2", {{"chEatlas", "ea"}}},
    };
    return pages;
}

}  // namespace corvane
