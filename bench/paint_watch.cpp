// Starts a GUI program and reports how long it took until its window was painted, and its peak
// resident memory. Used by startup.sh; see there for why painting is observed this way.
//
// paint_watch WIDTH HEIGHT SETTLE_MS -- PROGRAM [ARG...]
// prints "MS CPU_MS KIB": milliseconds from just before exec until the X server had drawn
// WIDTH x HEIGHT distinct pixels on the screen, the processor time the child's threads had used
// by then (unlike the first, hardly moved by other work on a busy machine), and the child's VmHWM
// SETTLE_MS after the paint.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

long ReadPeakKib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Nanoseconds on a processor of every thread the process has now (/proc/PID/task/*/schedstat).
double ReadCpuMs(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double total = 0;
    if (DIR* dir = opendir(tasks.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
            double runNs = 0;
            if (stat >> runNs)
                total += runNs;
        }
        closedir(dir);
    }
    return total / 1e6;
}

// Pixels of the screen drawn at least once since the child started. Counting distinct pixels
// (not rectangles) keeps the rule the same whether a toolkit flushes a window in one piece or
// several, and small windows (a tray stand-in) cannot reach the size of the main window.
class CCoverage {
public:
    CCoverage(int width, int height) : m_width(width), m_height(height), m_cells(width * height) {}
    void Add(int x, int y, int w, int h) {
        const int x0 = std::max(x, 0), y0 = std::max(y, 0);
        const int x1 = std::min(x + w, m_width), y1 = std::min(y + h, m_height);
        for (int row = y0; row < y1; ++row) {
            for (int col = x0; col < x1; ++col) {
                char& cell = m_cells[static_cast<std::size_t>(row) * m_width + col];
                m_count += cell == 0;
                cell = 1;
            }
        }
    }
    long Count() const { return m_count; }

private:
    int m_width;
    int m_height;
    std::vector<char> m_cells;
    long m_count = 0;
};

void EndChild(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 6 || std::strcmp(argv[4], "--") != 0) {
        std::fprintf(stderr, "usage: paint_watch WIDTH HEIGHT SETTLE_MS -- PROGRAM [ARG...]\n");
        return 2;
    }
    const long wanted = std::atol(argv[1]) * std::atol(argv[2]);
    const int settleMs = std::atoi(argv[3]);

    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(conn)) {
        std::fprintf(stderr, "paint_watch: no X display\n");
        return 1;
    }
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn, &xcb_damage_id);
    if (ext == nullptr || !ext->present) {
        std::fprintf(stderr, "paint_watch: the X server has no DAMAGE extension\n");
        return 1;
    }
    free(xcb_damage_query_version_reply(conn, xcb_damage_query_version(conn, 1, 1), nullptr));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
    // Damage on the root includes every window below it: no window manager re-parents them.
    const xcb_damage_damage_t damage = xcb_generate_id(conn);
    xcb_damage_create(conn, damage, screen->root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
    while (xcb_generic_event_t* stale = xcb_poll_for_event(conn))
        free(stale);

    CCoverage coverage(screen->width_in_pixels, screen->height_in_pixels);
    const double start = NowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        // The program's own chatter would drown the figures.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDERR_FILENO);
        execv(argv[5], argv + 5);
        _exit(127);
    }
    const int damageEvent = ext->first_event + XCB_DAMAGE_NOTIFY;
    double paintedMs = -1;
    double cpuMs = -1;
    pollfd fd{xcb_get_file_descriptor(conn), POLLIN, 0};
    while (paintedMs < 0) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "paint_watch: %s ended before painting\n", argv[5]);
            return 1;
        }
        if (NowMs() - start > 20000) {
            std::fprintf(stderr, "paint_watch: nothing painted in 20 s\n");
            EndChild(pid);
            return 1;
        }
        poll(&fd, 1, 50);
        while (xcb_generic_event_t* event = xcb_poll_for_event(conn)) {
            if ((event->response_type & 0x7f) == damageEvent) {
                const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                coverage.Add(notify->area.x, notify->area.y, notify->area.width,
                             notify->area.height);
                if (paintedMs < 0 && coverage.Count() >= wanted) {
                    paintedMs = NowMs() - start;
                    cpuMs = ReadCpuMs(pid);
                }
            }
            free(event);
        }
    }
    usleep(static_cast<useconds_t>(settleMs) * 1000);
    const long peakKib = ReadPeakKib(pid);
    EndChild(pid);
    xcb_disconnect(conn);
    std::printf("%.1f %.1f %ld\n", paintedMs, cpuMs, peakKib);
    return 0;
}
