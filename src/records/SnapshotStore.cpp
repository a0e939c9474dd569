#include "records/SnapshotStore.h"

#include "records/SnapshotRotation.h"
#include "storage/RecordFile.h"

#include <QFileInfo>
#include <QTimeZone>

namespace qm {

namespace {

// A load's reading of the file, for the rewrite that follows it: what the rewrite gives back,
// and the version of the file it was found in.
struct LoadedFile
{
    recordfile::FileVersion version;
    SnapshotsOnFile onFile;
};

Result<QList<Snapshot>>
loadSnapshots(const QString &fileURL, const QDateTime &now, std::optional<LoadedFile> *loaded)
{
    // The version before the read and after it: a file replaced meanwhile gives no reading.
    const std::optional<recordfile::FileVersion> before
        = loaded ? recordfile::regularFileVersion(fileURL) : std::nullopt;
    return recordfile::load(
        fileURL,
        now,
        systemTimeZone(),
        QList<Snapshot>(),
        [&](const QByteArray &bytes) {
            if (!loaded)
                return decodeSnapshots(bytes);
            LoadedFile file;
            std::optional<QList<Snapshot>> snapshots
                = decodeSnapshots(bytes, nullptr, &file.onFile);
            const std::optional<recordfile::FileVersion> after
                = recordfile::regularFileVersion(fileURL);
            if (snapshots && before && before == after && before->size == bytes.size()) {
                file.version = *before;
                *loaded = std::move(file);
            }
            return snapshots;
        },
        recordfile::moveToTrash,
        looksLikeSnapshotsFile);
}

// save(), given what a load of the file found (see LoadedFile): while the file is the version
// that load read, the rewrite takes what it gives back from there instead of reading and
// decoding the file again beside the records already held.
Status saveSnapshots(const QString &fileURL,
                     const QList<Snapshot> &snapshots,
                     std::optional<LoadedFile> loaded)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    bool unchanged = false;
    Result<recordfile::WriteDestination> destination = recordfile::prepareWrite(
        fileURL,
        looksLikeSnapshotsFile,
        now,
        systemTimeZone(),
        recordfile::moveToTrash,
        [&](const QString &path) {
            unchanged = loaded && recordfile::regularFileVersion(path) == loaded->version;
            return !unchanged;
        });
    if (!destination.ok())
        return destination.error();
    const QString path = destination.value().path;
    std::optional<QByteArray> current = std::move(destination.value().current);
    SnapshotsOnFile onFile;
    if (current || unchanged) {
        bool readable = true;
        if (unchanged) {
            onFile = std::move(loaded->onFile);
        } else {
            SnapshotsReadLoss loss;
            readable = decodeSnapshots(*current, &loss, &onFile).has_value();
        }
        current.reset();
        loaded.reset();
        // A damaged file is moved aside as at a load; what a rewrite of a readable one cannot
        // give back is kept in a copy of the file as it was.
        const Status kept = !readable
                                ? recordfile::moveAsideDamagedFile(path, now, systemTimeZone())
                            : onFile.loss.duplicates != 0 || onFile.loss.refusedValues
                                ? recordfile::keepCopyAside(path, now, systemTimeZone())
                                : Status{};
        if (!kept.ok())
            return kept.error();
        if (!readable)
            onFile = {};
    }
    return recordfile::writeAtomically(path, encodeSnapshots(snapshots, onFile));
}

} // namespace

Result<QList<Snapshot>> SnapshotStore::load(const QDateTime &now) const
{
    return loadSnapshots(fileURL, now, nullptr);
}

Result<QList<Snapshot>> SnapshotStore::upsert(const Snapshot &snapshot,
                                              const QDateTime &now,
                                              const Calendar &calendar) const
{
    if (!calendar.dateFromDayKey(snapshot.date))
        return Error{QStringLiteral("The record's day \"%1\" is not a date").arg(snapshot.date)};
    std::optional<LoadedFile> loaded;
    Result<QList<Snapshot>> stored = loadSnapshots(fileURL, now, &loaded);
    if (!stored.ok())
        return stored.error();
    QList<Snapshot> snapshots = std::move(stored).value();
    if (const std::optional<QString> refusal
        = SnapshotRotation::replacementRefusal(snapshots, snapshot, now, calendar))
        return Error{*refusal};
    snapshots.removeIf([&](const Snapshot &existing) { return existing.date == snapshot.date; });
    snapshots.append(snapshot);
    snapshots = SnapshotRotation::rotateOnWrite(snapshots, now, calendar);
    const Status saved = saveSnapshots(fileURL, snapshots, std::move(loaded));
    if (!saved.ok())
        return saved.error();
    return snapshots;
}

Status SnapshotStore::save(const QList<Snapshot> &snapshots) const
{
    return saveSnapshots(fileURL, snapshots, std::nullopt);
}

std::optional<qint64> SnapshotStore::snapshotsFileSize() const
{
    const QFileInfo info(fileURL);
    if (!info.exists())
        return std::nullopt;
    return info.size();
}

} // namespace qm
