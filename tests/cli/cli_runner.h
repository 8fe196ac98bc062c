#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Runs the built quorvel-cli with args in dir and collects its exit status and output.
inline CliResult RunCli(const TempDir& dir, const std::vector<std::string>& args) {
    std::string command =
        "cd " + ShellQuote(dir.path().string()) + " && " + ShellQuote(QUORVEL_CLI_PATH);
    for (const auto& a : args) command += " " + ShellQuote(a);
    const auto outPath = dir.path().parent_path() / (dir.path().filename().string() + ".out");
    const auto errPath = dir.path().parent_path() / (dir.path().filename().string() + ".err");
    command += " >" + ShellQuote(outPath.string()) + " 2>" + ShellQuote(errPath.string());
    int raw = std::system(command.c_str());
    CliResult result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(outPath), Slurp(errPath)};
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

}  // namespace quorvel::testing
