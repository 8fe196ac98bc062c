#pragma once

#include <vector>

#include <QString>

namespace quorvel {

// What the command line asks of start-up.
struct CCommandLineInfo {
    enum class ShellCommand {
        fileNew,        // no path: an empty untitled document
        fileOpen,       // the open step for the path
        filePrint,      // "-p": open the path and print it
        filePrintTo,    // "-pt": the same on a named printer
        fileDde,        // "-dde": a shell open request for the path, or wait hidden for one
        appUnregister,  // "-Unregister", "-Unregserver": remove the program's settings
    };

    ShellCommand m_nShellCommand = ShellCommand::fileNew;
    QString m_strFileName;
    bool m_bRunEmbedded = false;   // "-Embedding"
    bool m_bRunAutomated = false;  // "-Automation"
};

// Reads the arguments after the program's name. Only "-" begins a switch, so that absolute paths
// are paths; switch names match without regard to case, and unknown ones are ignored. The first
// other argument is the path; the rest are ignored.
CCommandLineInfo ParseCommandLine(const std::vector<QString>& arguments);

}  // namespace quorvel
