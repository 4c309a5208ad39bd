#pragma once
// The tracked objects on the main window of one run: the objects tree
// `cbObjects` in place of the frame's plain box (its one-shot `tmSelect`
// starts the deferred selection; refresh_objects also fills the other
// windows' object lists), "Справочник объектов" (`btObjects`), the status
// board toggle "Статусы объектов" (`btStatObjects`), and the fuel gauge
// `FuelLevel` with the tank buttons 1, 2, 1+2 in the instruments panel
// `pGPS`, refreshed for the selected object after each selection.
//
// The logic lives in the classes placed here (ObjectsTree, FuelGauge,
// TankButtons, refresh_fuel_level); this only joins them to the frame, the
// start-up, the seams and the track of the run.
#include "analysis/fuel_level_source.h"
#include "analysis/windows/fuel_gauge.h"
#include "analysis/windows/tank_buttons.h"
#include "data/windows/objects_tree.h"

#include <QObject>
#include "shell/seams.h"
#include "shell/startup_parts.h"

#include <QPoint>
#include <QPointer>
#include <QSqlDatabase>

#include <functional>
#include <memory>

namespace corvane {

class App;
class FuelColumn;
class ConnectionSource;
class MonitorWiring;
class NewObjectsQueue;
class ObjectDialogsWiring;
class ObjectDirectoryWiring;
class Program;
class TForm1;
class StartupSequence;

class ObjectsWiring : public StartupObjects, public AnalysisObject, public TankObjectChoice {
public:
    struct Sources {
        // The tracked objects of the run (required).
        Objects* objects = nullptr;
        // Where workers take their connection's parameters (the groups
        // directory); it outlives the wiring.
        ConnectionSource* connections = nullptr;
        // The objects the directory gains while the program runs (none: a
        // device the tracker server adds reaches the tree at the next load).
        NewObjectsQueue* newObjects = nullptr;
        // The program of the run: the objects directory reloads the objects
        // through it and writes through its data module (none: the
        // directory is not joined to the run).
        Program* program = nullptr;
    };

    ObjectsWiring(App& app, TForm1& form, MonitorWiring& monitor, Sources given);
    ~ObjectsWiring() override;
    ObjectsWiring(const ObjectsWiring&) = delete;
    ObjectsWiring& operator=(const ObjectsWiring&) = delete;

    ObjectsTree* tree() const { return tree_; }
    FuelGauge* gauge() const { return gauge_; }
    TankButtons* tanks() const { return tanks_; }
    // The gauge's fuel messages, read by a worker.
    FuelLevelSource* fuelLevels() const { return fuelLevels_.get(); }

    // Joins the start-up sequence as its StartupObjects part.
    void hookStartup(StartupSequence& startup);
    // StartupObjects: the tree refilled after the objects load, and the
    // default object selected.
    void refresh_objects() override;
    void selection_object(int position) override;

    // refresh_fuel_level: the gauge for the object chosen in the tree, the
    // pickers' period and the pressed tank button.
    void refresh_fuel_level() override;
    // refresh_f_level: the selected object's settings from allObjects[position].
    void refresh_f_level(int position) override;
    // TankObjectChoice: an object is chosen in the objects tree.
    bool objectChosen() const override;
    // The array changes under the positions taken in it: new objects join
    // allObjects (the tracker server added them to the directory), or a
    // full load read on a worker replaces it. The tree is refilled, and the
    // object selected before and the object whose track is shown stay so,
    // found again by their numbers.
    void objectsAboutToChange();
    void objectsChanged();
    // btObjectsClick: the objects directory, then the chosen object again.
    void btObjectsClick();
    // btStatObjectsClick: the status board follows the button.
    void btStatObjectsClick(bool down, bool fromClick);
    // The status board's home: the top right of the main window's map area,
    // below the ribbon, right of the map's middle and clear of the
    // instruments panel, in screen coordinates.
    QPoint statusBoardHome() const;
    // Puts the shown status board at statusBoardPlace().
    void placeStatusBoard();

    // The objects directory's host (none without the program).
    ObjectDirectoryWiring* directory() { return directory_.get(); }

private:
    // The main window's map area (below the ribbon), in screen coordinates.
    QRect mapArea() const;
    // A board at its home is made short enough for the map area.
    void fitStatusBoardAtHome(QWidget& board);
    // A board at its home goes with the main window when that moves or
    // takes another size.
    void followMainWindow();
    void placeTree();
    void placeButtons();
    void placeFuelGauge();
    void fillObjectLists(const ObjectLists& lists);

    App& app_;
    QPointer<TForm1> form_;
    MonitorWiring& monitor_;
    Sources sources_;
    QPointer<ObjectsTree> tree_;
    QPointer<FuelColumn> fuel_;
    QPointer<FuelGauge> gauge_;
    QPointer<TankButtons> tanks_;
    std::unique_ptr<FuelLevelSource> fuelLevels_;
    // The context of every connection made here: they end with the wiring.
    std::unique_ptr<QObject> context_;
    // Keeps the status board at its place whenever it is shown or put back.
    std::unique_ptr<QObject> boardPlacer_;
    // Where the board was last put home (screen coordinates).
    QPoint boardHome_{-1, -1};
    // The groups directory and its name dialog on the run's connection.
    std::unique_ptr<ObjectDialogsWiring> dialogs_;
    // The objects directory and the properties dialog on the run's objects.
    std::unique_ptr<ObjectDirectoryWiring> directory_;
    qint32 selectedId_ = 0;  // kept over a change of the array
    qint32 shownId_ = 0;
    StartupSequence* startup_ = nullptr;
};

// The objects of the run over the program's objects and data module; hooks
// the program's start-up.
std::unique_ptr<ObjectsWiring> wireObjects(App& app, TForm1& form1, MonitorWiring& monitor, Program& program);

}  // namespace corvane
