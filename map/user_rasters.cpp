/*
 * Keeps the raster list of one folder, turns its checked lines into outlines for the map view, and
 * runs the cutter over chosen lines. While cut is running, running_ points to its local cutter;
 * that pointer blocks a second run and a reload of the list, and is cleared before cut returns.
 */
#include "map/user_rasters.h"

#include <QDir>

#include "map/map_renderer.h"
#include "map/raster_cut_window.h"
#include "shell/language.h"

namespace corvane {

bool UserRasters::loadFolder(const QString& folder, int baseMapType, QStringList* problems)
{
    if (running_)
        return false;
    folder_ = folder;
    entries_ = readRasterFolder(folder, baseMapType, problems);
    return true;
}

void UserRasters::showOutlines(bool show, const std::vector<int>& checkedLines, int selectedLine)
{
    outlines_.show = show;
    outlines_.checked.clear();
    outlines_.selected = -1;
    for (int i : checkedLines) {
        if (i < 0 || i >= int(entries_.size()))
            continue;
        if (i == selectedLine)
            outlines_.selected = int(outlines_.checked.size());
        outlines_.checked.push_back(entries_[size_t(i)].map);
    }
    map_.refresh_screen();
}

bool UserRasters::centreOn(int line)
{
    if (line < 0 || line >= int(entries_.size()))
        return false;
    const crd_map& m = entries_[size_t(line)].map;
    // Corners 0 and 2 are averaged. No redraw is requested here, unlike in showOutlines.
    map_.curLon = (m.lon[0] + m.lon[2]) / 2;
    map_.curLat = (m.lat[0] + m.lat[2]) / 2;
    return true;
}

void UserRasters::cut(const std::vector<int>& lines, const RasterCutOptions& options,
                      RasterCutWindow& window)
{
    if (running_ || lines.empty())
        return;
    RasterCutter cutter(&map_.tileCache(), options, window);
    running_ = &cutter;
    window.cutRunning(true);
    // The list may be read again by the window meanwhile; the run keeps its
    // own copy.
    const std::vector<RasterEntry> maps = entries_;
    const int total = int(lines.size());
    int n = 0;
    for (int i : lines) {
        // Counted before the range check, so the progress number matches the position in lines
        // even when one is skipped.
        ++n;
        if (i < 0 || i >= int(maps.size()))
            continue;
        const RasterEntry& e = maps[size_t(i)];
        window.addLine(restr(508) + e.fileName + restr(509) + QString::number(n) + restr(510)
                       + QString::number(total));
        const QString path = QDir(folder_).filePath(e.fileName);
        const crd_map m = get_from_map_file(path);
        if (!m.usable()) {
            window.problem(QStringLiteral("Файл привязки \"") + e.fileName
                           + QStringLiteral("\" не прочитан: растр пропущен"));
            continue;
        }
        window.showRaster(path);
        outlines_.current = m;
        map_.refresh_screen();
        if (!cutter.cutRaster(m) || !window.rasterCut(i))
            break;
    }
    // Cleared before cutRunning(false), so the window can already reload the folder from that
    // call.
    running_ = nullptr;
    outlines_.current = crd_map{};
    // Reached after a break too, so tiles written before it also leave the cache.
    for (const QString& tile : cutter.written())
        map_.tileCache().invalidate(tile);
    window.cutRunning(false);
    map_.refresh_screen();
}

}  // namespace corvane
