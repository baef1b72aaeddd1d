#pragma once

// What the benchmarks share: their Qt application, the process's memory and CPU figures, and
// waiting as the program waits.

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// A field of /proc/self/status in MiB ("VmRSS" resident now, "VmHWM" resident at its peak).
inline double ReadStatusMib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == field + ":") {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// CPU time of the whole process so far, user and system, in seconds.
inline double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the command as a child process, held to one core where `core` is not negative, and
// gives what it used; false where it could not run or did not end well.
inline bool RunChild(std::vector<std::string> args, int core, rusage& usage) {
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (core >= 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(core, &one);
            sched_setaffinity(0, sizeof one, &one);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    usage = rusage{};
    return child > 0 && wait4(child, &status, 0, &usage) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// CPU seconds (user and system) a child process takes to run the command, held to one core where
// `core` is not negative; -1 where it could not run or did not end well.
inline double ChildCpuSeconds(std::vector<std::string> args, int core = -1) {
    rusage usage{};
    if (!RunChild(std::move(args), core, usage))
        return -1;
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The peak resident memory of a child process running the command, in MiB; -1 where it could
// not run or did not end well.
inline double ChildPeakMib(std::vector<std::string> args) {
    rusage usage{};
    if (!RunChild(std::move(args), -1, usage))
        return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Runs ffmpeg quietly, overwriting its output; true where it succeeded.
inline bool RunFfmpegQuietly(const QStringList& args) {
    return QProcess::execute("ffmpeg", QStringList{"-loglevel", "error", "-y"} + args) == 0;
}

// Waits in the event loop as the program does, so idle time costs nothing.
inline void RunLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Offscreen unless a platform is named, at one device pixel per pixel as the program runs; before
// the application exists (a benchmark's child process calls it too).
inline void UseBenchPlatform() {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Runs the registered benchmarks inside a Qt application, offscreen unless a platform is named,
// at one device pixel per pixel as the program runs. setUp runs once the application exists.
inline int RunBenchmarksInApplication(int argc, char** argv,
                                      const std::function<void()>& setUp = {}) {
    UseBenchPlatform();
    QApplication app(argc, argv);
    if (setUp)
        setUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
