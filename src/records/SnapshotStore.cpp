#include "records/SnapshotStore.h"

#include "records/SnapshotRotation.h"
#include "storage/RecordFile.h"

#include <QFileInfo>
#include <QTimeZone>

namespace qm {

namespace {

using FileState = SnapshotStore::FileState;

Result<QList<Snapshot>>
loadSnapshots(const QString &fileURL, const QDateTime &now, std::optional<FileState> *state)
{
    // The version before the read and after it: a file replaced meanwhile gives no state.
    const std::optional<recordfile::FileVersion> before
        = state ? recordfile::regularFileVersion(fileURL) : std::nullopt;
    return recordfile::load(
        fileURL,
        now,
        systemTimeZone(),
        QList<Snapshot>(),
        [&](const QByteArray &bytes) {
            if (!state)
                return decodeSnapshots(bytes);
            FileState file;
            std::optional<QList<Snapshot>> snapshots
                = decodeSnapshots(bytes, nullptr, &file.onFile);
            const std::optional<recordfile::FileVersion> after
                = recordfile::regularFileVersion(fileURL);
            if (snapshots && before && before == after && before->size == bytes.size()) {
                file.version = *before;
                *state = std::move(file);
            }
            return snapshots;
        },
        recordfile::moveToTrash,
        looksLikeSnapshotsFile);
}

// save(), given the state of the file the list was made from (see SnapshotStore::FileState):
// while the file is that version, the rewrite takes what it gives back from there instead of
// reading and decoding the file again beside the records already held.
Status saveSnapshots(const QString &fileURL,
                     const QList<Snapshot> &snapshots,
                     std::optional<FileState> known,
                     std::optional<FileState> *written)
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
            unchanged = known && recordfile::regularFileVersion(path) == known->version;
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
            onFile = std::move(known->onFile);
        } else {
            SnapshotsReadLoss loss;
            readable = decodeSnapshots(*current, &loss, &onFile).has_value();
        }
        current.reset();
        known.reset();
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
    FileState state;
    const Status saved = recordfile::writeAtomically(
        path, encodeSnapshots(snapshots, onFile, written ? &state.onFile : nullptr));
    if (saved.ok() && written) {
        if (const std::optional<recordfile::FileVersion> version
            = recordfile::regularFileVersion(path)) {
            state.version = *version;
            *written = std::move(state);
        }
    }
    return saved;
}

} // namespace

Result<QList<Snapshot>> SnapshotStore::load(const QDateTime &now,
                                            std::optional<FileState> *state) const
{
    return loadSnapshots(fileURL, now, state);
}

Result<QList<Snapshot>> SnapshotStore::upsert(const Snapshot &snapshot,
                                              const QDateTime &now,
                                              const Calendar &calendar,
                                              const std::optional<Held> &held,
                                              std::optional<FileState> *written) const
{
    if (written)
        written->reset();
    if (!isDayKey(snapshot.date) || !calendar.dateFromDayKey(snapshot.date))
        return Error{QStringLiteral("The record's day \"%1\" is not a date").arg(snapshot.date)};
    std::optional<FileState> state;
    QList<Snapshot> snapshots;
    if (held && recordfile::regularFileVersion(fileURL) == held->file.version) {
        snapshots = held->records;
        state = held->file;
    } else {
        Result<QList<Snapshot>> stored = loadSnapshots(fileURL, now, &state);
        if (!stored.ok())
            return stored.error();
        snapshots = std::move(stored).value();
    }
    if (const std::optional<QString> refusal
        = SnapshotRotation::replacementRefusal(snapshots, snapshot, now, calendar))
        return Error{*refusal};
    snapshots.removeIf([&](const Snapshot &existing) { return existing.date == snapshot.date; });
    snapshots.append(snapshot);
    snapshots = SnapshotRotation::rotateOnWrite(snapshots, now, calendar);
    const Status saved = saveSnapshots(fileURL, snapshots, std::move(state), written);
    if (!saved.ok())
        return saved.error();
    return snapshots;
}

Status SnapshotStore::save(const QList<Snapshot> &snapshots) const
{
    return saveSnapshots(fileURL, snapshots, std::nullopt, nullptr);
}

std::optional<qint64> SnapshotStore::snapshotsFileSize() const
{
    const QFileInfo info(fileURL);
    if (!info.exists())
        return std::nullopt;
    return info.size();
}

} // namespace qm
