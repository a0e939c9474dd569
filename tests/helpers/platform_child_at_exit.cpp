// Starts a long child through the runner and ends the application while the run is still
// awaited, as the program does when it quits mid-scan. The child writes its process id into the
// file given as the first argument.
#include "platform/ProcessRunner.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char **argv)
{
    // Outlives the application, as a task still held somewhere when the program ends.
    std::optional<QCoro::Task<qm::ProcessResult>> run;
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString pidFile = QString::fromLocal8Bit(argv[1]);
    qm::ProcessRequest request;
    request.program = QStringLiteral("sh");
    request.arguments = {QStringLiteral("-c"),
                         QStringLiteral("echo $$ > \"$1\"; exec sleep 30"),
                         QStringLiteral("sh"),
                         pidFile};
    {
#if defined(__SANITIZE_ADDRESS__)
        // The run is still awaited when the program ends, so its coroutine frames are never
        // freed: left behind on purpose, not leaked.
        const __lsan::ScopedDisabler keep;
#endif
        run.emplace(qm::runProcess(request));
    }
    for (int waited = 0; waited < 5000; waited += 10) {
        QFile file(pidFile);
        if (file.open(QIODevice::ReadOnly) && file.readAll().endsWith('\n'))
            return 0;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return 1;
}
