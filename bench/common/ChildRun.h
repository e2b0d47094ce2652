#pragma once

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

// A program run as a child process, and what it cost: the benchmarks that compare whole
// commands (ours beside another program's) measure them so.
namespace bench {

struct Child {
    double seconds = 0;    // wall clock
    double cpuSeconds = 0; // user and system
    long peakKiB = 0;      // resident, at its peak
    int status = -1;
};

// Runs `argv` (looked up in PATH) with standard output to `out` and, when one is named,
// standard error to `errors`, and reports what it cost.
inline Child Run(const std::vector<std::string>& argv, const std::string& out,
                 const std::string& errors = {}) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!errors.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    Child c;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return c;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    c.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    c.peakKiB = usage.ru_maxrss;
    c.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&actions);
    return c;
}

inline bool HaveProgram(const char* name) {
    return Run({"sh", "-c", std::string("command -v ") + name}, "/dev/null").status == 0;
}

} // namespace bench
