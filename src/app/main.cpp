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
    std::vector<QString> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(QString::fromLocal8Bit(argv[i]));
    if (app.InitInstance(arguments)) application.exec();
    return app.ExitInstance();
}
