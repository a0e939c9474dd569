#pragma once

#include "settings/Settings.h"
#include "settings/SettingsStore.h"

#include <QObject>
#include <QThreadPool>

namespace qm {

// Writes settings.json off the calling thread, one write after the other in the order asked: a
// write flushes the file to the disk, which a busy disk can stretch far beyond a frame, and each
// click on a setting saves. The writes still queued when the writer is destroyed are done first.
class SettingsWriter : public QObject
{
    Q_OBJECT

public:
    explicit SettingsWriter(SettingsStore store, QObject *parent = nullptr);
    ~SettingsWriter() override;

    void save(const Settings &settings);
    // Waits until every write asked for so far is done.
    void flush();
    // flush() of every writer there is: for whoever reads settings.json in this process.
    static void flushAll();

Q_SIGNALS:
    // On the writer's thread of creation, for a write that failed.
    void saveFailed(const QString &description);

private:
    void write(const Settings &settings);

    const SettingsStore m_store;
    QThreadPool m_thread; // one thread: the writes run in the order asked
};

} // namespace qm
