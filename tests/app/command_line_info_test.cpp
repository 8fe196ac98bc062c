/*
 * Runs a table of argument lists through ParseCommandLine and compares the command, the path and
 * the embedded flag it returns. Every row is parsed afresh.
 */
#include <QTest>

#include "app/command_line_info.h"

using namespace quorvel;
using ShellCommand = CCommandLineInfo::ShellCommand;

class CommandLineInfoTest : public QObject {
    Q_OBJECT

private slots:
    void switchesAndThePath();
};

void CommandLineInfoTest::switchesAndThePath() {
    struct Case {
        std::vector<QString> arguments;
        ShellCommand command;
        const char* path;
        // Rows that leave this out expect a run that is not embedded.
        bool embedded = false;
    };
    // Switches match in either case and unknown ones are skipped. The first argument that is
    // neither empty nor a switch becomes the path: "a.d88", "b.d88", "-x" opens a.d88.
    const Case cases[] = {
        {{}, ShellCommand::fileNew, ""},
        {{"/home/u/a.d88"}, ShellCommand::fileOpen, "/home/u/a.d88"},
        {{"a.d88", "b.d88", "-x"}, ShellCommand::fileOpen, "a.d88"},
        {{"-unknown", "a.d88"}, ShellCommand::fileOpen, "a.d88"},
        {{"", "a.d88"}, ShellCommand::fileOpen, "a.d88"},
        {{"-P", "a.d88"}, ShellCommand::filePrint, "a.d88"},
        {{"-pt", "a.d88", "printer", "driver", "port"}, ShellCommand::filePrintTo, "a.d88"},
        {{"-DDE"}, ShellCommand::fileDde, ""},
        {{"-dde", "a.d88"}, ShellCommand::fileDde, "a.d88"},
        {{"-Unregister"}, ShellCommand::appUnregister, ""},
        {{"-UNREGSERVER", "-embedding"}, ShellCommand::appUnregister, "", true},
        {{"-Embedding", "a.d88"}, ShellCommand::fileOpen, "a.d88", true},
        // "/" begins a path, and "--" is no second kind of switch.
        {{"/dde"}, ShellCommand::fileOpen, "/dde"},
        {{"--dde"}, ShellCommand::fileNew, ""},
    };
    for (const Case& c : cases) {
        const CCommandLineInfo info = ParseCommandLine(c.arguments);
        // A mismatch leaves the slot at once, so later rows go unchecked.
        QCOMPARE(info.m_nShellCommand, c.command);
        QCOMPARE(info.m_strFileName, QString::fromUtf8(c.path));
        QCOMPARE(info.m_bRunEmbedded, c.embedded);
    }
}

// Parsing needs no application object, so none is created.
QTEST_APPLESS_MAIN(CommandLineInfoTest)
#include "command_line_info_test.moc"
