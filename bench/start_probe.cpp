// The desktop program's start as its main starts it, timed to the first exposure of its window:
// prints the milliseconds from the exec that QUORVEL_PROBE_EXEC_NS (CLOCK_REALTIME nanoseconds)
// gives, and from the probe's own main, then ends. bench/gui_start.sh runs it.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/local_server_name.h"
#include "app/quorvel_app.h"
#include "framework/atomic_file.h"
#include "framework/standard_streams.h"

namespace {

double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// Ends the start at the first top-level window that is exposed.
class FirstExpose : public QObject {
public:
    FirstExpose(double execMs, double mainMs) : m_execMs(execMs), m_mainMs(mainMs) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_done && event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window && window->isTopLevel() && window->isExposed()) {
                m_done = true;
                const double now = NowMs();
                std::printf("exec to first expose %.1f ms, main to first expose %.1f ms\n",
                            m_execMs > 0 ? now - m_execMs : -1.0, now - m_mainMs);
                std::fflush(stdout);
                QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    double m_execMs;
    double m_mainMs;
    bool m_done = false;
};

}  // namespace

int main(int argc, char** argv) {
    const double mainMs = NowMs();
    const char* exec = std::getenv("QUORVEL_PROBE_EXEC_NS");
    const double execMs = exec ? std::strtod(exec, nullptr) / 1e6 : 0;
    if (!quorvel::OpenClosedStandardStreams()) return EXIT_FAILURE;
    quorvel::RemoveTemporaryFilesOnSignals();
    quorvel::ProvideRuntimeFolder();
    QApplication application(argc, argv);
    FirstExpose probe(execMs, mainMs);
    application.installEventFilter(&probe);
    quorvel::CQuorvelApp app;
    if (app.InitInstance({})) application.exec();
    return app.ExitInstance();
}
