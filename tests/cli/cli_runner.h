#pragma once

#ifdef _WIN32
#include "platform/windows_api.h"
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/utf8_path.h"
#ifndef _WIN32
#include "support/other_users.h"
#endif
#include "support/temp_dir.h"

namespace quorvel::testing {

struct CliResult {
    int status;
    std::string out;
    std::string err;
};

inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// How a run differs from the plain one. prefix is shell text run before the program in the same
// command: limits to set, or a command that runs the program. stdoutTo, when not empty, is the
// file that receives the program's output instead of the result. redirect is shell text after the
// command's own redirections, for example ">&-" to start the program with stdout closed. program
// is the built one unless a copy of it is to run.
struct CliOptions {
    std::string prefix = {};
    std::string stdoutTo = {};
    std::string redirect = {};
    std::filesystem::path program = QUORVEL_CLI_PATH;
};

#ifdef _WIN32

// The command line that starts program with args, in the quoting that CommandLineToArgvW undoes.
inline std::wstring CommandLine(const std::filesystem::path& program,
                                const std::vector<std::string>& args) {
    auto quote = [](const std::wstring& arg) {
        std::wstring q = L"\"";
        std::size_t slashes = 0;
        for (wchar_t c : arg) {
            if (c == L'\\') {
                ++slashes;
                continue;
            }
            q.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
            slashes = 0;
            q += c;
        }
        q.append(slashes * 2, L'\\');
        return q + L"\"";
    };
    std::wstring command = quote(program.wstring());
    for (const auto& a : args) command += L" " + quote(Utf8Path(a).wstring());
    return command;
}

// Runs the built quorvel-cli with args in dir and collects its exit status and output; status -1
// when the program was killed or ran for more than a minute. The prefix and the redirection are
// shell text, which Windows has not: tests that need them are POSIX-only.
inline CliResult RunCli(const TempDir& dir, const std::vector<std::string>& args,
                        const CliOptions& options = {}) {
    // Made absolute here, in the test's own folder, before the program starts in dir.
    const std::filesystem::path program = std::filesystem::absolute(options.program);
    std::wstring command = CommandLine(program, args);
    const auto outPath = dir.path().parent_path() / (dir.path().filename().string() + ".out");
    const auto errPath = dir.path().parent_path() / (dir.path().filename().string() + ".err");
    const std::filesystem::path out =
        options.stdoutTo.empty() ? outPath : Utf8Path(options.stdoutTo);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    auto create = [&inherit](const std::filesystem::path& path) {
        return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE output = create(out);
    HANDLE error = create(errPath);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION process{};
    int status = -1;
    std::string why;
    // Wine on a loaded machine now and then fails to create a process at all; that is the
    // machine's doing, not the program's, so the start is tried again a few times.
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        if (attempt > 0) Sleep(200);
        started = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                 nullptr, dir.path().c_str(), &startup, &process) != 0;
        why = started ? "" : "CreateProcessW failed: error " + std::to_string(GetLastError());
    }
    if (started) {
        if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
            DWORD code = 0;
            if (GetExitCodeProcess(process.hProcess, &code)) status = static_cast<int>(code);
        } else {
            why = "killed after a minute";
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    for (HANDLE h : {input, output, error}) CloseHandle(h);
    CliResult result{status, Slurp(outPath), Slurp(errPath) + why};
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

#else

// Runs the built quorvel-cli with args in dir and collects its exit status and output; status -1
// when the program was killed or ran for more than a minute.
inline CliResult RunCli(const TempDir& dir, const std::vector<std::string>& args,
                        const CliOptions& options = {}) {
    std::string command = "cd " + ShellQuote(dir.path().string()) + " && " + options.prefix +
                          " timeout -k 5 60 " + ShellQuote(options.program.string());
    for (const auto& a : args) command += " " + ShellQuote(a);
    const auto outPath = dir.path().parent_path() / (dir.path().filename().string() + ".out");
    const auto errPath = dir.path().parent_path() / (dir.path().filename().string() + ".err");
    const std::string out = options.stdoutTo.empty() ? outPath.string() : options.stdoutTo;
    command +=
        " >" + ShellQuote(out) + " 2>" + ShellQuote(errPath.string()) + " " + options.redirect;
    int raw = std::system(command.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // timeout reports a timed-out or killed program as 124 and up.
    CliResult result{status >= 124 ? -1 : status, Slurp(outPath), Slurp(errPath)};
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

// Runs the program without the superuser's power over permissions: the built program itself for
// an ordinary user; for root, a copy of it run as the user nobody. The copy lies in a folder of
// its own that every user may enter, since the build may lie where nobody cannot reach (a checkout
// under /root). Options() is empty when root cannot run the program so, and WhyNot() says why.
class UnprivilegedCli {
public:
    UnprivilegedCli() {
        if (geteuid() != 0) {
            m_options = CliOptions{};
            return;
        }
        const std::string prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups";
        if (std::system((prefix + " true 2>/dev/null").c_str()) != 0) {
            m_whyNot = "running as root without setpriv: no user to whom reads are denied";
            return;
        }
        namespace fs = std::filesystem;
        m_folder.emplace(TempFolderOthersReach());
        const fs::path copy = *m_folder / fs::path(QUORVEL_CLI_PATH).filename();
        fs::copy_file(QUORVEL_CLI_PATH, copy);
        const auto everyone = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;
        fs::permissions(m_folder->path(), everyone);
        fs::permissions(copy, everyone);
        const std::string probe =
            prefix + " " + ShellQuote(copy.string()) + " --version >/dev/null 2>&1";
        if (std::system(probe.c_str()) != 0) {
            m_whyNot = "the user nobody cannot run " + copy.string();
            return;
        }
        m_options = CliOptions{.prefix = prefix, .program = copy};
    }

    const std::optional<CliOptions>& Options() const { return m_options; }
    const std::string& WhyNot() const { return m_whyNot; }

private:
    std::optional<TempDir> m_folder;
    std::optional<CliOptions> m_options;
    std::string m_whyNot;
};

#endif

}  // namespace quorvel::testing
