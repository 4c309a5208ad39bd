#pragma once
// The single-instance lock on the data root: one running program per data
// root. A lock left behind by a program that died is taken over.
#include <QLockFile>
#include <QString>

#include <memory>

namespace corvane {

class InstanceLock {
public:
    // appDir() + "corvane.lock"
    static QString defaultPath();

    explicit InstanceLock(QString filePath = defaultPath());
    ~InstanceLock();  // releases the lock

    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this object holds the lock now (also when it held it already).
    // False when another live process of ours (or another object in this
    // process) holds it, or the file cannot be written; see errorString().
    bool tryLock();
    void unlock();
    bool isLocked() const;

    // The pid written in the lock file by its holder; 0 when none can be read.
    qint64 holderPid() const;

    QString filePath() const { return m_path; }
    QString errorString() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
};

}  // namespace corvane
