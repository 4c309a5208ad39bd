#pragma once
// Switching the computer off, as the program does after its work when the
// user asked for it. Code that may power off takes a PowerOff& so that tests
// hand it a fake; only the program's composition root creates SystemPowerOff.
#include <QList>
#include <QString>
#include <QStringList>

namespace corvane {

class PowerOff {
public:
    virtual ~PowerOff() = default;
    // Asks the system to power off; true when the request was accepted.
    virtual bool powerOff(QString* error = nullptr) = 0;
};

class SystemPowerOff : public PowerOff {
public:
    // A command line: the program and its arguments.
    using Command = QStringList;

    // "systemctl poweroff", then "shutdown -h now".
    static QList<Command> defaultCommands();

    explicit SystemPowerOff(QList<Command> commands = defaultCommands());

    // Runs the commands in order until one exits with code 0.
    bool powerOff(QString* error = nullptr) override;

private:
    QList<Command> m_commands;
};

}  // namespace corvane
