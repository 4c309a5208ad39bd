#pragma once
// What the fuel-level and input-4 chart windows need of the program.
#include "analysis/report_period.h"
#include "data/connection.h"
#include "monitor/gps_point.h"

#include <QImage>
#include <QString>

namespace corvane {

class ChartsHost {
public:
    virtual ~ChartsHost() = default;
    // The object selected in the main object tree: its id (0 none) and
    // whether it has two tanks; the selected object's tank capacities and
    // fuel-jump threshold (selCapacity1, selCapacity2, selFuelJump1).
    virtual qint32 chartObjectId() = 0;
    virtual bool chartTwoTanks() = 0;
    virtual qint32 chartCapacity1() = 0;
    virtual qint32 chartCapacity2() = 0;
    virtual qint32 chartFuelJump() = 0;
    // The selected object's loaded points (trackPoints) and the time rule.
    virtual const TrackPoints& chartTrackPoints() = 0;
    virtual TimeRule chartTimeRule() = 0;
    // The parameters the click's position lookup opens its connection
    // with, the data source, and the map's move to a place.
    virtual ConnectionParams chartConnection() = 0;
    virtual DataSource chartDataSource() = 0;
    virtual void chartShowPlace(double lon, double lat) = 0;
    // The picture save dialog "Сохранение диаграммы в файл"; empty when
    // cancelled.
    virtual QString choosePictureFile() = 0;
    // Prints a chart picture (the print dialog first).
    virtual void printPicture(const QImage& picture) = 0;
    // A failure the user must read.
    virtual void chartMessage(const QString& text) = 0;
};

}  // namespace corvane
