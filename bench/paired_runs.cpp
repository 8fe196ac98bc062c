// Times two commands run in turn, A B A B ..., each started directly (no shell between), its
// output thrown away, so that both see the same machine as its speed drifts; prints the median
// wall seconds of each and the median of the ratios A/B taken pair by pair. A command that needs
// a pipe or a redirection is given as sh -c '...'. With --before, that shell command runs before
// each timed run, untimed (to remove the last run's output, say).
// usage: paired_runs [-n RUNS] [--warmup N] [--before 'SHELL COMMAND'] A [ARGS...] --vs B [ARGS...]
// prints: MEDIAN_A MEDIAN_B MEDIAN_RATIO, or "failed" (exit status 1) when a run failed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs argv with its output on /dev/null; the wall seconds, or a negative figure when it could
// not start or did not exit with status 0.
double Run(const std::vector<char*>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(end - start).count();
}

bool RunShell(const char* command) {
    if (command == nullptr) return true;
    std::vector<char*> argv = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                               const_cast<char*>(command), nullptr};
    return Run(argv) >= 0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: paired_runs [-n RUNS] [--warmup N] [--before 'SHELL COMMAND'] "
                 "A [ARGS...] --vs B [ARGS...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 7;
    int warmup = 1;
    const char* before = nullptr;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; i += 2) {
        if (i + 1 >= argc) return Usage();
        if (std::strcmp(argv[i], "-n") == 0)
            runs = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--warmup") == 0)
            warmup = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--before") == 0)
            before = argv[i + 1];
        else
            return Usage();
    }
    std::vector<char*> a;
    std::vector<char*> b;
    for (; i < argc && std::strcmp(argv[i], "--vs") != 0; ++i) a.push_back(argv[i]);
    for (++i; i < argc; ++i) b.push_back(argv[i]);
    if (a.empty() || b.empty() || runs < 1 || warmup < 0) return Usage();
    a.push_back(nullptr);
    b.push_back(nullptr);

    std::vector<double> timesA;
    std::vector<double> timesB;
    std::vector<double> ratios;
    for (int run = 0; run < warmup + runs; ++run) {
        const bool ranBefore = RunShell(before);
        const double ta = Run(a);
        const bool ranBetween = RunShell(before);
        const double tb = Run(b);
        if (!ranBefore || !ranBetween || ta < 0 || tb <= 0) {
            std::printf("failed\n");
            return 1;
        }
        if (run < warmup) continue;
        timesA.push_back(ta);
        timesB.push_back(tb);
        ratios.push_back(ta / tb);
    }
    std::printf("%.6f %.6f %.4f\n", Median(timesA), Median(timesB), Median(ratios));
    return 0;
}
