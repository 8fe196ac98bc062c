#include <cstdlib>
#include <vector>

#include <QApplication>

#include "app/local_server_name.h"
#include "app/quorvel_app.h"
#include "framework/atomic_file.h"
#include "framework/standard_streams.h"

int main(int argc, char** argv) {
    if (!quorvel::OpenClosedStandardStreams()) return EXIT_FAILURE;
    quorvel::RemoveTemporaryFilesOnSignals();
    quorvel::ProvideRuntimeFolder();
    QApplication application(argc, argv);
    quorvel::CQuorvelApp app;
    // Qt's list, not argv: on Windows argv is in the ANSI code page, which cannot spell every
    // file name, while Qt takes the UTF-16 command line. Qt's own options are gone from both.
    const QStringList given = QCoreApplication::arguments();
    const std::vector<QString> arguments(given.begin() + 1, given.end());
    if (app.InitInstance(arguments)) application.exec();
    return app.ExitInstance();
}
