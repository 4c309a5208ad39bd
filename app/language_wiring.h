#pragma once
// The interface language over the running program: the controls that the
// wiring placed into the windows after they were made take part in a switch,
// and the texts the program composed from named texts are composed again.
#include <QMetaObject>

#include <memory>

namespace corvane {

class App;
class MonitorWiring;

class LanguageWiring {
public:
    // Call after every other wiring has placed its controls. monitor (may
    // be none) gives the point list whose count line is composed again.
    LanguageWiring(App& app, MonitorWiring* monitor);
    ~LanguageWiring();
    LanguageWiring(const LanguageWiring&) = delete;
    LanguageWiring& operator=(const LanguageWiring&) = delete;

private:
    QMetaObject::Connection changed_;
};

std::unique_ptr<LanguageWiring> wireLanguage(App& app, MonitorWiring* monitor);

}  // namespace corvane
