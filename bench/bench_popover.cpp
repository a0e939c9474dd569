// The time from a click on the tray item to the painted popover, on the main thread, with 30
// days of records and 40 grown folders, against a plain popup of the same size opened and
// painted the same way in the same run; and the memory that the first opening adds (resident
// set before and after). The startup volume and the external volumes answer only after three
// seconds, as a sleeping disk does: opening must not wait for them.
//
// The popover builds its whole content at each opening, so it costs far more than the plain
// popup; the ratio shows by how much. Targets: the first open painted within 33 ms of the click
// (two frames), a warm open within 16 ms (one frame); the first open adds at most 5 MB to the
// resident set. Closing gives back the program's own memory (the content, the window's pixels
// and the freed heap): reported as the anonymous part before, while open and after the close,
// and again after the warm opens, which must not add to it. Prints PASS or FAIL for each target;
// exits 1 only when the popover did not open.

#include "freespace/DiskSpaceMonitor.h"
#include "model/AppModel.h"
#include "records/ChildrenStore.h"
#include "records/Snapshot.h"
#include "ui/AppWindows.h"
#include "ui/popover/Popover.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <QVBoxLayout>

#include <QCoroTask>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

using namespace qm;

namespace {

constexpr int warmRounds = 15;
constexpr double firstTargetMs = 33;
constexpr double warmTargetMs = 16;
constexpr double memoryTargetMB = 5;
constexpr int folders = 40;
constexpr int days = 30;
constexpr qint64 GB = 1'000'000'000;

// Sets `painted` when the watched window paints.
class PaintProbe : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// The resident set and its anonymous part (heap, stacks, pixel buffers: what is the program's
// own rather than pages of shared libraries and fonts), in MB.
struct Resident
{
    double all = -1;
    double anonymous = -1;
};

// With BENCH_POPOVER_SMAPS set to a folder, the mappings behind each figure are copied there
// (smaps-<when>), to tell which library, font or heap the difference lies in.
void keepMappings(const char *when)
{
    const QString folder = qEnvironmentVariable("BENCH_POPOVER_SMAPS");
    if (folder.isEmpty())
        return;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    QFile copy(folder + QStringLiteral("/smaps-") + QLatin1String(when));
    if (smaps.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly))
        copy.write(smaps.readAll());
}

Resident resident(const char *when)
{
    keepMappings(when);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    Resident r;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const double mb
            = line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
        if (line.startsWith("VmRSS:"))
            r.all = mb;
        else if (line.startsWith("RssAnon:"))
            r.anonymous = mb;
    }
    return r;
}

// Milliseconds of the main thread on a processor.
double threadCpuMs()
{
    timespec now = {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Of the last timeToPaint(): the main thread's own processor time, which other programs on a
// busy machine do not stretch as they stretch the wall time.
double lastCpuMs = 0;

// Milliseconds from `open()` until `window` has painted.
double timeToPaint(QWidget *window, PaintProbe &probe, const std::function<void()> &open)
{
    probe.painted = false;
    QElapsedTimer timer;
    const double cpuBefore = threadCpuMs();
    timer.start();
    open();
    while (!probe.painted && timer.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    lastCpuMs = threadCpuMs() - cpuBefore;
    if (!window->isVisible() || !probe.painted)
        return -1;
    return ms;
}

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral(".local/share"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home.filePath(QStringLiteral(".local/state"))));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("org.quillmere.*=false"));

    const QDateTime now = QDateTime::currentDateTimeUtc();
    Calendar calendar;
    calendar.timeZone = QTimeZone::utc();
    QList<Snapshot> records;
    Breakdown breakdown;
    for (int ago = days - 1; ago >= 0; --ago) {
        Snapshot snapshot;
        snapshot.date = calendar.dayKey(now.addDays(-ago));
        snapshot.free = 300 * GB - (days - ago) * 2 * GB;
        snapshot.scannedAt = snapshot.date + QStringLiteral("T00:42:05Z");
        snapshot.durationSeconds = 40;
        for (int f = 0; f < folders; ++f) {
            const QString path = QStringLiteral("~/.local/share/app%1").arg(f);
            snapshot.entries.insert(path, GB + qint64(f + 1) * (days - ago) * 30'000'000);
            if (ago < 8) {
                for (int c = 0; c < 6; ++c)
                    breakdown[snapshot.date][path].insert(QStringLiteral("child%1").arg(c),
                                                          qint64(c + 1) * (days - ago)
                                                              * 20'000'000);
            }
        }
        records.append(snapshot);
    }
    const QString data = home.filePath(QStringLiteral("data"));
    if (!writeWhole(data + QStringLiteral("/snapshots.json"), encodeSnapshots(records))
        || !writeWhole(data + QStringLiteral("/children.json"), encodeBreakdown(breakdown))) {
        std::fprintf(stderr, "cannot write the records\n");
        return 1;
    }

    // After the first reading, the disk and the volumes take three seconds to answer.
    static std::atomic<bool> slow{false};
    AppModel::Services services;
    services.settingsFile = data + QStringLiteral("/settings.json");
    services.snapshotsFile = data + QStringLiteral("/snapshots.json");
    services.home = home.path();
    services.diskSpaceReader = []() -> Result<DiskSpace> {
        if (slow)
            QThread::sleep(3);
        return DiskSpace{240 * GB, 1000 * GB, 0};
    };
    services.totalCapacityReader = [] {
        return std::optional<qint64>(1000 * GB);
    };
    services.startFirstScan = [](SnapshotScheduler &) {
    };
    services.externalVolumeProbe.list = [] {
        return QList<ExternalVolumeReader::Probe::Entry>{
            {QStringLiteral("/media/u/Backup"), QStringLiteral("Backup"), false},
            {QStringLiteral("/media/u/Camera"), QStringLiteral("Camera"), true}};
    };
    services.externalVolumeProbe.space = [](const QString &) -> std::optional<DiskSpace> {
        QThread::sleep(3);
        return DiskSpace{100 * GB, 500 * GB, 0};
    };
    AppModel model(services);
    QCoro::waitFor(model.monitor().refresh());
    slow = true;
    if (model.records().size() != days) {
        std::fprintf(stderr, "the records were not read\n");
        return 1;
    }

    AppWindows windows(model);
    Popover *popover = windows.popover();
    PaintProbe popoverPaint;
    popover->installEventFilter(&popoverPaint);
    const QRect item(900, 0, 22, 22);
    const auto openPopover = [&] {
        windows.togglePopover(item);
    };

    // The plain popup: a frameless window of the same width with one label.
    QWidget plain(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(&plain);
    layout->addWidget(new QLabel(QStringLiteral("Quillmere"), &plain));
    PaintProbe plainPaint;
    plain.installEventFilter(&plainPaint);
    const auto openPlain = [&] {
        plain.setFixedSize(362, 700);
        plain.move(700, 22);
        plain.show();
    };

    // A throwaway window takes the platform's own first-window costs (fonts, the backing store),
    // so that neither measured window pays them.
    {
        QLabel warmUp(QStringLiteral("warm-up"));
        PaintProbe warmUpPaint;
        warmUp.installEventFilter(&warmUpPaint);
        timeToPaint(&warmUp, warmUpPaint, [&warmUp] { warmUp.show(); });
    }
    settle(50);
    const double plainFirst = timeToPaint(&plain, plainPaint, openPlain);
    plain.close();
    settle(50);

    // For comparing what the heap holds (heaptrack, each allocation still held at the exit): the
    // run ends without freeing anything before the first open or after its close.
    const QByteArray exitAt = qgetenv("BENCH_POPOVER_EXIT_AT");
    if (exitAt == "before")
        std::_Exit(0);
    const Resident before = resident("before");
    const double first = timeToPaint(popover, popoverPaint, openPopover);
    const double firstCpu = lastCpuMs;
    // For profiling the first open alone (callgrind --toggle-collect=*timeToPaint*).
    if (qEnvironmentVariableIsSet("BENCH_POPOVER_FIRST_ONLY"))
        return first < 0 ? 1 : 0;
    settle(50);
    const Resident open = resident("open");
    popover->close();
    settle(qEnvironmentVariableIntValue("BENCH_POPOVER_CLOSED_MS") + 500);
    const Resident closed = resident("closed");
    if (exitAt == "closed")
        std::_Exit(0);
    if (first < 0) {
        std::fprintf(stderr, "the popover did not open\n");
        return 1;
    }

    std::vector<double> popoverTimes;
    std::vector<double> popoverCpuTimes;
    std::vector<double> plainTimes;
    for (int round = 0; round < warmRounds; ++round) {
        settle(350); // past the guard against reopening by the closing click
        const bool plainFirstThisRound = round % 2 == 0;
        for (int which = 0; which < 2; ++which) {
            if ((which == 0) == plainFirstThisRound) {
                plainTimes.push_back(timeToPaint(&plain, plainPaint, openPlain));
                plain.close();
            } else {
                popoverTimes.push_back(timeToPaint(popover, popoverPaint, openPopover));
                popoverCpuTimes.push_back(lastCpuMs);
                popover->close();
            }
            settle(20);
        }
    }
    settle(500);
    const Resident warmDone = resident("warm");
    const double warm = median(popoverTimes);
    const double base = median(plainTimes);
    const double firstRatio = first / std::max(plainFirst, 0.001);
    const double warmRatio = warm / std::max(base, 0.001);
    std::printf(
        "bench_popover: %d days of records, %d grown folders, slow disk and volumes (3 s)\n",
        days,
        folders);
    std::printf("  first open: popover %.1f ms (%.1f ms on a processor), plain popup %.1f ms, "
                "ratio %.1f  %s\n",
                first,
                firstCpu,
                plainFirst,
                firstRatio,
                first <= firstTargetMs ? "PASS" : "FAIL");
    std::printf(
        "  warm opens (median of %d): popover %.1f ms (%.1f ms on a processor), plain popup %.2f "
        "ms, ratio %.1f  %s\n",
        warmRounds,
        warm,
        median(popoverCpuTimes),
        base,
        warmRatio,
        warm <= warmTargetMs ? "PASS" : "FAIL");
    const auto fileBacked = [](const Resident &r) {
        return r.all - r.anonymous;
    };
    std::printf("  memory added by the first open: %.1f MB while open, %.1f MB after it closed "
                "(resident %.1f -> %.1f -> %.1f MB)  %s\n",
                open.all - before.all,
                closed.all - before.all,
                before.all,
                open.all,
                closed.all,
                open.all - before.all <= memoryTargetMB ? "PASS" : "FAIL");
    // What closing gives back is the program's own memory (the content's heap, the window's
    // pixels); the pages of code and fonts that the first open read stay mapped, shared with every
    // other program that draws text, until the system needs them.
    std::printf("  of it the program's own (anonymous): %.1f MB while open, %.1f MB after it "
                "closed (%.1f -> %.1f -> %.1f MB); code and fonts read: %.1f MB\n",
                open.anonymous - before.anonymous,
                closed.anonymous - before.anonymous,
                before.anonymous,
                open.anonymous,
                closed.anonymous,
                fileBacked(closed) - fileBacked(before));
    std::printf("  after %d more opens and closes: resident %.1f MB, anonymous %.1f MB (%+.1f and "
                "%+.1f MB since the first close)\n",
                warmRounds,
                warmDone.all,
                warmDone.anonymous,
                warmDone.all - closed.all,
                warmDone.anonymous - closed.anonymous);
    return 0;
}
