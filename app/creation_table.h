#pragma once
// Every window of the program, in the fixed order in which the program
// entry creates them: class name, variable (the object name through which
// the rest of the program finds it), the splash step shown while it is
// created (none for the second window) and its factory. The main window
// comes first; the data module is the 72nd.
#include <QObject>

#include <array>

class QWidget;

namespace corvane {

class App;

struct WindowRow {
    const char* className;
    const char* variable;
    const char* step;  // splash step text (UTF-8), or null
    // Creates the window; dialogs get the main window as parent.
    QObject* (*create)(App& app, QWidget* mainWindow);
};

inline constexpr int kWindowCount = 82;
// Set on every window the table keeps in the App's typed window set: all of
// them are, so that no part of the program looks a window up by its name.
inline constexpr char kInWindowSet[] = "corvaneInWindowSet";
inline constexpr int kSplashSteps = 81;

const std::array<WindowRow, kWindowCount>& creationTable();

}  // namespace corvane
