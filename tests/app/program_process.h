#pragma once

// The built program run as a process of its own, as a user starts it: from a copy in a program
// folder, with exactly the environment a test gives, and waited for with a bound, so a hang
// fails the test instead of blocking it.

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <vector>

namespace apptest {

// What WaitForExit gives for a process still running at the bound, and for one a signal ended.
inline constexpr int STATUS_STILL_RUNNING = -1000;
inline constexpr int STATUS_SIGNALLED = -2000;

// The program built beside this test executable.
inline std::filesystem::path GetBuiltProgram() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" /
           "plumvane";
}

// Copies the built program into the folder unless a copy is there already; the copy's path, or
// an empty one when it could not be made.
inline std::filesystem::path CopyBuiltProgram(const std::filesystem::path& folder) {
    const std::filesystem::path program = folder / "plumvane";
    std::error_code error;
    if (!std::filesystem::exists(program) &&
        !std::filesystem::copy_file(GetBuiltProgram(), program,
                                    std::filesystem::copy_options::skip_existing, error))
        return {};
    return program;
}

// Starts the program with this environment and these arguments and nothing else; with an
// output path, its stdout and stderr go together into that file. -1 when it did not start.
inline pid_t SpawnProgram(const std::filesystem::path& program, std::vector<std::string> env,
                          std::vector<std::string> args = {}, const std::string& outputPath = {}) {
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string arg0 = program.string();
    std::vector<char*> argv = {arg0.data()};
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outputPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, arg0.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// Waits (bounded, about 30 s) for the condition; whether it came true.
template <class F> bool WaitFor(F condition) {
    for (int i = 0; i < 600; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// The exit status once the process ended, STATUS_SIGNALLED when a signal ended it, and
// STATUS_STILL_RUNNING (the process left as it is) when it runs on past the bound.
inline int WaitForExit(pid_t pid) {
    int status = 0;
    if (!WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }))
        return STATUS_STILL_RUNNING;
    return WIFEXITED(status) ? WEXITSTATUS(status) : STATUS_SIGNALLED;
}

} // namespace apptest
