/*
 * Turns start-up arguments into one command, one path and two flags in a single pass. Switches set
 * their fields as they are met, so of several commands the last wins: "-p -dde" gives fileDde.
 * Names are compared whole, so "-pt" is not taken for "-p".
 */
#include "app/command_line_info.h"

namespace quorvel {

namespace {

using ShellCommand = CCommandLineInfo::ShellCommand;

// A lone "-" also counts as a switch; its name is empty, so it matches nothing and does not become
// the path.
bool IsSwitch(const QString& argument) { return argument.startsWith(QLatin1Char('-')); }

bool Is(const QString& name, const char* expected) {
    return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

void ParseSwitch(CCommandLineInfo& info, const QString& name) {
    if (Is(name, "pt"))
        info.m_nShellCommand = ShellCommand::filePrintTo;
    else if (Is(name, "p"))
        info.m_nShellCommand = ShellCommand::filePrint;
    else if (Is(name, "Unregister") || Is(name, "Unregserver"))
        info.m_nShellCommand = ShellCommand::appUnregister;
    else if (Is(name, "dde"))
        info.m_nShellCommand = ShellCommand::fileDde;
    else if (Is(name, "Embedding"))
        info.m_bRunEmbedded = true;
    else if (Is(name, "Automation"))
        info.m_bRunAutomated = true;
}

}  // namespace

CCommandLineInfo ParseCommandLine(const std::vector<QString>& arguments) {
    CCommandLineInfo info;
    for (const QString& argument : arguments) {
        if (IsSwitch(argument))
            ParseSwitch(info, argument.mid(1));
        else if (info.m_strFileName.isEmpty())
            info.m_strFileName = argument;
    }
    // Decided after the loop because a switch may follow the path. A bare path turns into
    // fileOpen, while "picture.bmp -p" stays filePrint.
    if (info.m_nShellCommand == ShellCommand::fileNew && !info.m_strFileName.isEmpty())
        info.m_nShellCommand = ShellCommand::fileOpen;
    return info;
}

}  // namespace quorvel
