/*
 * Finds the first V4L2 node that captures and streams, and wraps it in a source that memory-maps
 * the driver's buffers and hands each filled one to a sink on a thread of its own. Prepare picks
 * the format and maps the buffers. Start queues the buffers, turns streaming on and starts the
 * thread. Stop wakes the thread through an eventfd, joins it and turns streaming off. The capture
 * thread polls the device and the eventfd together, dequeues a filled buffer, passes it on when it
 * is sound, and queues it again.
 */
#include "platform/media/camera_source.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

// Nodes tried, /dev/video0 upward; gaps are normal (metadata nodes, unplugged devices).
constexpr int COUNT_DEVICE_NODES = 64;
// The number asked of the driver; VIDIOC_REQBUFS may grant another count, and MapBuffers maps as
// many as are granted.
constexpr unsigned COUNT_BUFFERS = 4;

// Repeats only when a signal interrupts the call, so a -1 result leaves errno from a real failure.
int RetryIoctl(int fd, unsigned long request, void* arg) {
    int result = 0;
    do {
        result = ioctl(fd, request, arg);
    } while (result == -1 && errno == EINTR);
    return result;
}

// A V4L2 capture node streaming through memory-mapped buffers on a thread of its own.
class CV4l2CameraSource : public CCameraSource {
public:
    // The source owns fd from here on, and the destructor closes it.
    explicit CV4l2CameraSource(int fd) : m_fd(fd) {}
    // The thread must end before the buffers it reads are unmapped, and the buffers are released
    // through fd before fd closes.
    ~CV4l2CameraSource() override {
        Stop();
        ReleaseBuffers();
        close(m_fd);
    }

    bool Prepare() override {
        // Prepares once: with buffers already mapped, a second call fails rather than mapping them
        // again.
        if (!m_buffers.empty())
            return false;
        return ChooseFormat() && MapBuffers();
    }

    bool Start(CCameraFrameSink sink) override {
        if (m_thread.joinable() || m_buffers.empty())
            return false;
        m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wakeFd < 0)
            return false;
        bool queued = true;
        // Stops at the first buffer the driver refuses, and Start then fails.
        for (unsigned i = 0; i < m_buffers.size() && queued; ++i)
            queued = QueueBuffer(i);
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (!queued || RetryIoctl(m_fd, VIDIOC_STREAMON, &type) != 0) {
            // Buffers stay mapped, so Start may be tried again without a new Prepare.
            ResetStream();
            return false;
        }
        // The thread keeps its own sink and uses this; Stop, called by the destructor too, joins
        // it before the source goes.
        m_thread = std::thread([this, sink = std::move(sink)] { RunCapture(sink); });
        return true;
    }

    void Stop() override {
        // A thread that ended on its own (device error) is still joinable, so it is joined here
        // all the same.
        if (!m_thread.joinable())
            return;
        const std::uint64_t one = 1;
        // Cannot fail short of a full counter, which one write per stop never reaches.
        [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
        m_thread.join();
        ResetStream();
    }

private:
    struct CMapping {
        void* start = MAP_FAILED;
        std::size_t length = 0;
    };

    bool ChooseFormat() {
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // Starts from the device's current format, so only the pixel format and field change.
        if (RetryIoctl(m_fd, VIDIOC_G_FMT, &format) != 0)
            return false;
        // Compressed frames are pictures the program decodes; any other format is kept as the
        // device has it, and its frames are dropped later for not decoding.
        v4l2_fmtdesc description{};
        description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // The walk ends at the first index the driver rejects.
        for (description.index = 0; RetryIoctl(m_fd, VIDIOC_ENUM_FMT, &description) == 0;
             ++description.index) {
            if (description.pixelformat == V4L2_PIX_FMT_MJPEG ||
                description.pixelformat == V4L2_PIX_FMT_JPEG) {
                format.fmt.pix.pixelformat = description.pixelformat;
                format.fmt.pix.field = V4L2_FIELD_ANY;
                break;
            }
        }
        // Set even when no JPEG format was found; the driver may adjust what it is given.
        return RetryIoctl(m_fd, VIDIOC_S_FMT, &format) == 0;
    }

    bool MapBuffers() {
        v4l2_requestbuffers request{};
        request.count = COUNT_BUFFERS;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        // A grant of zero buffers means the device cannot stream through mapped memory.
        if (RetryIoctl(m_fd, VIDIOC_REQBUFS, &request) != 0 || request.count == 0)
            return false;
        for (unsigned i = 0; i < request.count; ++i) {
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.index = i;
            if (RetryIoctl(m_fd, VIDIOC_QUERYBUF, &buffer) != 0) {
                // Unmaps what was mapped so far and hands the buffers back to the driver.
                ReleaseBuffers();
                return false;
            }
            CMapping mapping;
            mapping.length = buffer.length;
            mapping.start = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd,
                                 buffer.m.offset);
            if (mapping.start == MAP_FAILED) {
                ReleaseBuffers();
                return false;
            }
            m_buffers.push_back(mapping);
        }
        return true;
    }

    void ReleaseBuffers() {
        for (const CMapping& mapping : m_buffers)
            munmap(mapping.start, mapping.length);
        // With nothing mapped, the driver is not asked to free anything.
        if (!m_buffers.empty()) {
            v4l2_requestbuffers request{};
            request.count = 0;
            request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            request.memory = V4L2_MEMORY_MMAP;
            RetryIoctl(m_fd, VIDIOC_REQBUFS, &request);
        }
        m_buffers.clear();
    }

    bool QueueBuffer(unsigned index) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = index;
        return RetryIoctl(m_fd, VIDIOC_QBUF, &buffer) == 0;
    }

    // Streaming off also takes every buffer back from the driver.
    void ResetStream() {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        RetryIoctl(m_fd, VIDIOC_STREAMOFF, &type);
        // Closing here lets the next Start make a fresh counter; the -1 makes a second reset
        // harmless.
        if (m_wakeFd >= 0)
            close(m_wakeFd);
        m_wakeFd = -1;
    }

    void RunCapture(const CCameraFrameSink& sink) {
        for (;;) {
            // Rebuilt on each pass because poll overwrites revents.
            pollfd waits[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
            if (poll(waits, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // Checked before the device, so a Stop ends the thread even while a frame is waiting.
            if (waits[1].revents != 0)
                return;
            // An unplugged device reports an error for good: end the capture.
            if ((waits[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
                return;
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            if (RetryIoctl(m_fd, VIDIOC_DQBUF, &buffer) != 0) {
                // The node is non-blocking, so a wake without a filled buffer returns EAGAIN and
                // the loop polls again.
                if (errno == EAGAIN)
                    continue;
                return;
            }
            // Drops flagged, empty and oversized buffers; for example, bytesused 0 reaches no
            // sink.
            if (buffer.index < m_buffers.size() && (buffer.flags & V4L2_BUF_FLAG_ERROR) == 0 &&
                buffer.bytesused > 0 && buffer.bytesused <= m_buffers[buffer.index].length) {
                sink(static_cast<const std::uint8_t*>(m_buffers[buffer.index].start),
                     buffer.bytesused);
            }
            // Every dequeued buffer is queued again, dropped ones too; without this the driver
            // runs out of buffers.
            if (!QueueBuffer(buffer.index))
                return;
        }
    }

    int m_fd = -1;
    // -1 whenever the thread is not running.
    int m_wakeFd = -1;
    // One mapping per granted buffer, at the driver's buffer index; a non-empty vector means
    // prepared.
    std::vector<CMapping> m_buffers;
    std::thread m_thread;
};

} // namespace

std::unique_ptr<CCameraSource> OpenFirstV4l2Source() {
    for (int node = 0; node < COUNT_DEVICE_NODES; ++node) {
        const std::string path = "/dev/video" + std::to_string(node);
        // Non-blocking so that VIDIOC_DQBUF never stalls the capture thread.
        const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        v4l2_capability capability{};
        if (RetryIoctl(fd, VIDIOC_QUERYCAP, &capability) == 0) {
            // device_caps describes this node alone, and it is used only when the driver sets
            // V4L2_CAP_DEVICE_CAPS.
            const std::uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0
                                           ? capability.device_caps
                                           : capability.capabilities;
            if ((caps & V4L2_CAP_VIDEO_CAPTURE) != 0 && (caps & V4L2_CAP_STREAMING) != 0)
                return std::make_unique<CV4l2CameraSource>(fd);
        }
        // A node that cannot capture and stream is closed, and the scan goes on to the next one.
        close(fd);
    }
    return nullptr;
}
