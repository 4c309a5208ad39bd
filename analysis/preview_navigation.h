#pragma once
// The rules of the preview window's zoom box, page box and status line.
#include <QString>

namespace corvane {

// The zoom box's items, in percent.
inline constexpr const char* kPreviewZoomItems[] = {"500", "400", "300", "200", "100",
                                                    "75",  "50",  "25",  "10",  "5"};

// ComboBox1Change: the text as a whole number of percent; a text that is
// not a positive whole number gives 100 (*valid false: the box is set back
// to "100").
int previewZoom(const QString& text, bool* valid = nullptr);

// numpagKeyPress on Enter: the page (1-based) typed; a text that is not a
// number keeps `current`, a number above `count` gives the last page, one
// below 1 the first.
int typedPage(const QString& text, int current, int count);

// init's status line: restr1312 "Страница:" + current + restr1313
// ". Всего страниц:" + count + "."; empty when there is no page.
QString previewStatusText(int current, int count);

}  // namespace corvane
