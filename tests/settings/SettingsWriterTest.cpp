#include "settings/SettingsWriter.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace qm;

// Clicks in a row are written one after the other in their order: the file ends with the last.
TEST(SettingsWriterTest, WritesLandInTheOrderAsked)
{
    QTemporaryDir dir;
    const SettingsStore store{dir.filePath(QStringLiteral("Quillmere/settings.json"))};
    SettingsWriter writer(store);
    Settings settings = defaultSettings();
    for (qint64 line = 10; line <= 40; ++line) {
        settings.thresholdGB = line;
        writer.save(settings);
    }
    writer.flush();
    EXPECT_EQ(decodeSettings(test::readFile(store.fileURL)).value().thresholdGB, 40);
}

// Each failed write is reported once, on the thread that made the writer, never on the writer's.
TEST(SettingsWriterTest, EachFailedWriteIsReportedOnTheMakersThread)
{
    QTemporaryDir dir;
    // The data folder's place is taken by a plain file: nothing can be written below it.
    ASSERT_TRUE(test::writeFile(dir.filePath(QStringLiteral("Quillmere")), "not a folder"));
    SettingsWriter writer(SettingsStore{dir.filePath(QStringLiteral("Quillmere/settings.json"))});
    QList<QThread *> threads;
    QObject::connect(&writer, &SettingsWriter::saveFailed, [&](const QString &description) {
        EXPECT_FALSE(description.isEmpty());
        threads.append(QThread::currentThread());
    });
    writer.save(defaultSettings());
    writer.save(defaultSettings());
    writer.flush();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(threads, (QList<QThread *>{QThread::currentThread(), QThread::currentThread()}));
}
