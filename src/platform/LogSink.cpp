#include "platform/LogSink.h"

#include "platform/Log.h"
#include "platform/XdgFolders.h"

#include <QLoggingCategory>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

struct SinkState
{
    QMutex mutex;
    QString path;
    bool toStderr = true;
    QtMessageHandler previous = nullptr;
    bool installed = false;
    bool refusalSaid = false; // that the log file's place holds a link or a FIFO, said once
};

SinkState &state()
{
    static SinkState s;
    return s;
}

void rotateIfNeeded(const QString &path)
{
    const QFileInfo info(path);
    // A link in the log's place is left where it is, as nothing is written through it.
    if (info.isSymLink() || !info.isFile() || info.size() < LogSink::rotationSize)
        return;
    const QString older = path + QStringLiteral(".1");
    QFile::remove(older);
    QFile::rename(path, older);
}

// Appends `bytes` to the log file at `path` (made when missing). Never through a link, and never
// into anything but a regular file: a FIFO in its place would hold every thread that logs in
// `open` for ever, and a link would carry our lines into a file that is not ours. False when the
// place holds such a thing; a failure to write is not reported (there is nowhere to).
bool appendToLogFile(const QString &path, const QByteArray &bytes)
{
    const int file = ::open(QFile::encodeName(path).constData(),
                            O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                            0600);
    if (file < 0)
        return errno != ELOOP && errno != ENXIO;
    struct stat status = {};
    const bool regular = ::fstat(file, &status) == 0 && S_ISREG(status.st_mode);
    for (qsizetype done = 0; regular && done < bytes.size();) {
        const ssize_t written
            = ::write(file, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        done += written;
    }
    ::close(file);
    return regular;
}

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const QString line
        = LogSink::formatLine(QDateTime::currentDateTime(), type, context.category, text)
          + QLatin1Char('\n');
    const QByteArray bytes = line.toUtf8();
    SinkState &s = state();
    QMutexLocker locker(&s.mutex);
    if (s.toStderr) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    }
    if (!s.path.isEmpty()) {
        rotateIfNeeded(s.path);
        QDir().mkpath(QFileInfo(s.path).absolutePath());
        if (!appendToLogFile(s.path, bytes) && !s.refusalSaid) {
            s.refusalSaid = true;
            const QByteArray said = "Quillmere: " + QFile::encodeName(s.path)
                                    + " is a link or not a regular file; no log is written there\n";
            std::fwrite(said.constData(), 1, size_t(said.size()), stderr);
        }
    }
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

QString LogSink::defaultLogFilePath()
{
    return xdg::stateHome() + QStringLiteral("/Quillmere/Quillmere.log");
}

void LogSink::install(const QString &logFilePath, bool alsoToStderr)
{
    SinkState &s = state();
    {
        QMutexLocker locker(&s.mutex);
        s.path = logFilePath;
        s.refusalSaid = false;
        s.toStderr = alsoToStderr;
    }
    if (!s.installed) {
        s.previous = qInstallMessageHandler(handleMessage);
        s.installed = true;
        // The program's "info" lines travel as Qt debug messages; a system-wide
        // "*.debug=false" (some distributions ship one) must not drop them from the log.
        QLoggingCategory::setFilterRules(QString::fromLatin1(log::applicationIdentifier)
                                         + QStringLiteral(".*.debug=true"));
    }
}

void LogSink::uninstall()
{
    SinkState &s = state();
    if (!s.installed)
        return;
    qInstallMessageHandler(s.previous);
    s.installed = false;
}

QString LogSink::formatLine(const QDateTime &when,
                            QtMsgType type,
                            const char *category,
                            const QString &text)
{
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return when.toOffsetFromUtc(when.offsetFromUtc()).toString(Qt::ISODateWithMs) + QLatin1Char(' ')
           + log::levelName(type) + QLatin1Char(' ') + log::shortCategoryName(category)
           + QLatin1Char(' ') + flat;
}

} // namespace qm
