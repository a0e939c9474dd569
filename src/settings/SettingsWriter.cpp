#include "settings/SettingsWriter.h"

#include <QMutex>

#include <set>

namespace qm {

namespace {
// Every writer there is, for flushAll().
QMutex writersMutex;
std::set<SettingsWriter *> writers;
} // namespace

SettingsWriter::SettingsWriter(SettingsStore store, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
{
    m_thread.setMaxThreadCount(1);
    m_thread.setObjectName(QStringLiteral("settings writer"));
    const QMutexLocker lock(&writersMutex);
    writers.insert(this);
}

SettingsWriter::~SettingsWriter()
{
    {
        const QMutexLocker lock(&writersMutex);
        writers.erase(this);
    }
    flush();
}

void SettingsWriter::flushAll()
{
    const QMutexLocker lock(&writersMutex);
    for (SettingsWriter *writer : writers)
        writer->flush();
}

void SettingsWriter::save(const Settings &settings)
{
    m_thread.start([this, settings] { write(settings); });
}

void SettingsWriter::flush()
{
    m_thread.waitForDone();
}

void SettingsWriter::write(const Settings &settings)
{
    const Status saved = m_store.save(settings);
    if (!saved.ok()) {
        QMetaObject::invokeMethod(
            this,
            [this, description = saved.error().description] { Q_EMIT saveFailed(description); },
            Qt::QueuedConnection);
    }
}

} // namespace qm
