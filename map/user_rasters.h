#pragma once
// The user rasters of one folder: the list of its calibration files, their
// outlines on the map, and cutting the checked ones into the tiles of layer
// "us". The view is redrawn as the outlines change; the window gives the
// checked lines and shows the run through RasterCutWindow.
//
// A run holds the main thread and lets window messages run between tiles;
// the view's zoom and the database are left alone (the cutter works at
// explicit zooms).
#include <QString>
#include <QStringList>

#include <vector>

#include "map/raster_cut.h"
#include "map/raster_outlines.h"

namespace corvane {

class MapRenderer;
class RasterCutWindow;

class UserRasters {
public:
    explicit UserRasters(MapRenderer& map) : map_(map) {}

    // Reads the folder's list (problem lines in `problems`); nothing while a
    // run goes on. False when the list was left as it was.
    bool loadFolder(const QString& folder, int baseMapType, QStringList* problems);
    const QString& folder() const { return folder_; }
    const std::vector<RasterEntry>& entries() const { return entries_; }

    // The outlines drawn: the checked lines (of the list) and the selected
    // one among them, or none when `show` is off.
    void showOutlines(bool show, const std::vector<int>& checkedLines, int selectedLine);
    const RasterOutlines& outlines() const { return outlines_; }
    // Centres the view on the raster of a line; false for no such line.
    bool centreOn(int line);

    // Cuts the rasters of the checked lines, in order, with the options;
    // each calibration file is read again from the folder. A file that no
    // longer reads is reported and skipped; a break ends the run. The tiles
    // written leave the decoded cache.
    void cut(const std::vector<int>& lines, const RasterCutOptions& options,
             RasterCutWindow& window);
    // The cutter of the run going on, null between runs.
    RasterCutter* running() const { return running_; }

private:
    MapRenderer& map_;
    QString folder_;
    std::vector<RasterEntry> entries_;
    RasterOutlines outlines_;
    RasterCutter* running_ = nullptr;
};

}  // namespace corvane
