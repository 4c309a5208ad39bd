#pragma once
// Dropping a program database from the database page: never the working
// one, never one that is not listed as a program database, and only after
// the question. Its key-store settings go with it and the list loses it.
namespace corvane {

class App;
class DataModule;
class DatabasePage;

class BaseDrop {
public:
    BaseDrop(App& app, DataModule& data, DatabasePage& page);

    // The page's button (TeButton4) for the name typed.
    void dropOnPage();

private:
    App& app_;
    DataModule& data_;
    DatabasePage& page_;
};

}  // namespace corvane
