#pragma once

// What the benchmarks share: their Qt application and the process's memory figures.

#include <QApplication>
#include <benchmark/benchmark.h>

#include <fstream>
#include <functional>
#include <string>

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

// Runs the registered benchmarks inside a Qt application, offscreen unless a platform is named,
// at one device pixel per pixel as the program runs. setUp runs once the application exists.
inline int RunBenchmarksInApplication(int argc, char** argv,
                                      const std::function<void()>& setUp = {}) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (setUp)
        setUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
