#include "platform/drawing/gif_frame_stream_internal.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<std::int64_t> g_keptLoopsBytes{0};

// Takes `bytes` from the budget of loops kept whole; false, with nothing taken, when it is short.
bool ReserveLoop(std::int64_t bytes) {
    std::int64_t used = g_keptLoopsBytes.load();
    do {
        if (used + bytes > CGifFrameStream::LIMIT_KEPT_LOOPS_BYTES)
            return false;
    } while (!g_keptLoopsBytes.compare_exchange_weak(used, used + bytes));
    return true;
}

} // namespace

QImage ConvertOnThisThread(QImage frame, QImage::Format format) {
    const QImage::Format from = frame.format();
    if (from == format || frame.isNull())
        return frame;
    const bool opaqueSource = from == QImage::Format_RGB32;
    const bool fromArgb =
        from == QImage::Format_ARGB32 || from == QImage::Format_ARGB32_Premultiplied;
    if (!opaqueSource && !fromArgb)
        return frame.convertToFormat(format);
    if (opaqueSource) {
        // Every pixel's alpha is 0xff already: the same bytes in either format.
        frame.reinterpretAsFormat(format);
        return frame;
    }
    QImage out(frame.size(), format);
    if (out.isNull())
        return out;
    const int width = frame.width();
    for (int y = 0; y < frame.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        if (format == QImage::Format_RGB32)
            for (int x = 0; x < width; ++x)
                line[x] = in[x] | 0xff000000u;
        else if (from == QImage::Format_ARGB32)
            for (int x = 0; x < width; ++x)
                line[x] = qPremultiply(in[x]);
        else
            for (int x = 0; x < width; ++x)
                line[x] = qUnpremultiply(in[x]);
    }
    return out;
}

// What the stream and the jobs it posts share: a job may still run when the stream has gone.
class CGifFrameStream::CState : public std::enable_shared_from_this<CState> {
public:
    CState(std::shared_ptr<const CPictureFrames> picture, CFrameDecodePool& pool)
        : m_picture(std::move(picture)),
          m_count(m_picture ? std::max(1, m_picture->GetFrameCount()) : 1), m_pool(pool) {}
    ~CState() { g_keptLoopsBytes -= m_reserved; }

    QImage GetFrame(std::int64_t position, QSize size);
    // A job already out finds the stream stopped and posts no other; the loop's bytes go back
    // to the budget now, whenever the last job lets the frames go.
    void Stop() {
        std::lock_guard guard(m_lock);
        m_stop = true;
        g_keptLoopsBytes -= m_reserved;
        m_reserved = 0;
    }
    std::int64_t GetHeldBytes() const {
        std::lock_guard guard(m_lock);
        return m_heldBytes;
    }
    std::int64_t GetDecodedCount() const {
        std::lock_guard guard(m_lock);
        return m_decoded;
    }
    bool KeepsWhole() const {
        std::lock_guard guard(m_lock);
        return m_keepsWhole;
    }

private:
    // The decoder: one Qt reader going through the file in order, used under m_decodeLock.
    void RestartDecoder(std::int64_t passStart);
    // Puts the decoder where a read gives `target` or a frame of its pass before it; the
    // decoder's position that gives the frame asked for.
    std::int64_t Seek(std::int64_t target);
    QImage DecodeNext(QSize size);
    // The frame in the format and at the size the viewer draws it.
    QImage Prepare(QImage frame, QSize size) const;
    void Store(std::int64_t position, const QImage& frame, QSize size);
    // Under m_lock: drops what was held for another size and decides whether the loop is kept.
    void Resize(QSize size);
    int AheadFrames() const;
    // Under m_lock.
    bool IsHeld(std::int64_t position) const;
    bool LookUp(std::int64_t position, QImage& out);
    // The first position from the one asked for to the end of what is held ahead that is not
    // decoded; under m_lock.
    bool FindMissing(std::int64_t& target) const;
    // Asks the pool for the first missing frame unless a job is out already or nothing is
    // missing; under m_lock.
    void PostMissing();
    void RunJob(std::int64_t target, QSize size);

    const std::shared_ptr<const CPictureFrames> m_picture;
    const std::int64_t m_count;
    CFrameDecodePool& m_pool;

    std::mutex m_decodeLock;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QImageReader> m_reader;
    std::int64_t m_decoderAt = -1; // position the next read gives; -1 before the first
    QImage m_last; // the last frame decoded, shown again for one the file cannot give

    mutable std::mutex m_lock;
    bool m_stop = false;
    bool m_posted = false; // a job of this stream is queued or running
    QSize m_size;
    bool m_keepsWhole = false;
    std::int64_t m_reserved = 0; // bytes taken from the kept loops' budget
    std::int64_t m_want = -1;
    std::map<std::int64_t, QImage> m_window;
    std::map<std::int64_t, QImage> m_kept; // by frame index, while m_keepsWhole
    std::int64_t m_heldBytes = 0;
    std::int64_t m_decoded = 0;
};

void CGifFrameStream::CState::RestartDecoder(std::int64_t passStart) {
    m_reader.reset();
    m_buffer = std::make_unique<QBuffer>();
    m_buffer->setData(m_picture->file);
    m_buffer->open(QIODevice::ReadOnly);
    m_reader = std::make_unique<QImageReader>(m_buffer.get(), "gif");
    m_reader->setAutoDetectImageFormat(false);
    m_decoderAt = passStart;
}

std::int64_t CGifFrameStream::CState::Seek(std::int64_t target) {
    bool whole = false;
    {
        std::lock_guard guard(m_lock);
        whole = m_keepsWhole;
    }
    // A loop kept whole holds the frames the decoder passed in its pass: the frame asked for is
    // read on from there, in whichever pass the decoder is, never decoded a second time.
    if (whole && m_decoderAt >= 0) {
        const std::int64_t inDecoderPass = m_decoderAt - m_decoderAt % m_count + target % m_count;
        if (inDecoderPass >= m_decoderAt)
            return inDecoderPass;
    }
    const std::int64_t passStart = target - target % m_count;
    if (m_decoderAt < passStart || m_decoderAt > target) {
        m_decoderAt = passStart;
        m_reader.reset();
    }
    return target;
}

QImage CGifFrameStream::CState::DecodeNext(QSize size) {
    // Each pass reads the file from its start: a GIF's frames build on the ones before them.
    if (!m_reader || m_decoderAt % m_count == 0)
        RestartDecoder(m_decoderAt);
    QImage frame = m_reader->read();
    if (!frame.isNull())
        frame = Prepare(std::move(frame), size);
    // A frame the file cannot give (cut short, damaged, larger than can be held) shows the one
    // before it.
    if (frame.isNull() || frame.size() != size)
        frame = Prepare(m_last.isNull() ? m_picture->first : m_last, size);
    m_last = frame;
    ++m_decoderAt;
    {
        std::lock_guard guard(m_lock);
        ++m_decoded;
    }
    return frame;
}

QImage CGifFrameStream::CState::Prepare(QImage frame, QSize size) const {
    // An opaque animation is drawn with a plain copy; others are premultiplied, the format the
    // painter blends fastest. Converting makes the frame's own copy in the same pass, leaving
    // the reader's picture to the reader.
    const QImage::Format format =
        m_picture->opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    frame = ConvertOnThisThread(std::move(frame), format);
    if (frame.size() != size)
        frame = ConvertOnThisThread(
            frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), format);
    return frame;
}

int CGifFrameStream::CState::AheadFrames() const {
    if (m_keepsWhole)
        return static_cast<int>(m_count - 1);
    const std::int64_t bytes =
        std::max<std::int64_t>(1, static_cast<std::int64_t>(m_size.width()) * m_size.height() * 4);
    return static_cast<int>(
        std::clamp<std::int64_t>(LIMIT_WINDOW_BYTES / bytes, 2, LIMIT_AHEAD_FRAMES));
}

void CGifFrameStream::CState::Resize(QSize size) {
    m_size = size;
    m_window.clear();
    m_kept.clear();
    m_heldBytes = 0;
    g_keptLoopsBytes -= m_reserved;
    m_reserved = 0;
    const std::int64_t loopBytes =
        static_cast<std::int64_t>(size.width()) * size.height() * 4 * m_count;
    m_keepsWhole = loopBytes > 0 && loopBytes <= LIMIT_LOOP_BYTES && ReserveLoop(loopBytes);
    if (m_keepsWhole)
        m_reserved = loopBytes;
}

bool CGifFrameStream::CState::IsHeld(std::int64_t position) const {
    return m_window.count(position) != 0 || m_kept.count(position % m_count) != 0;
}

void CGifFrameStream::CState::Store(std::int64_t position, const QImage& frame, QSize size) {
    std::lock_guard guard(m_lock);
    // Decoded for a size no longer shown.
    if (size != m_size)
        return;
    if (m_keepsWhole) {
        if (m_kept.emplace(position % m_count, frame).second)
            m_heldBytes += frame.sizeInBytes();
        return;
    }
    if (position < m_want || position > m_want + AheadFrames() || m_window.count(position) != 0)
        return;
    m_window.emplace(position, frame);
    m_heldBytes += frame.sizeInBytes();
}

bool CGifFrameStream::CState::LookUp(std::int64_t position, QImage& out) {
    std::lock_guard guard(m_lock);
    m_want = position;
    if (const auto kept = m_kept.find(position % m_count); kept != m_kept.end()) {
        out = kept->second;
        // A loop held whole asks for nothing.
        if (static_cast<std::int64_t>(m_kept.size()) < m_count)
            PostMissing();
        return true;
    }
    while (!m_window.empty() && m_window.begin()->first < position) {
        m_heldBytes -= m_window.begin()->second.sizeInBytes();
        m_window.erase(m_window.begin());
    }
    const auto found = m_window.find(position);
    if (found == m_window.end())
        return false;
    out = found->second;
    PostMissing();
    return true;
}

QImage CGifFrameStream::CState::GetFrame(std::int64_t position, QSize size) {
    if (!m_picture || m_picture->IsEmpty())
        return {};
    if (size.isEmpty())
        size = m_picture->GetSize();
    position = std::max<std::int64_t>(0, position);
    if (m_count < 2 || m_picture->file.isEmpty()) {
        const QImage& first = m_picture->first;
        return first.size() == size
                   ? first
                   : first.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    {
        std::lock_guard guard(m_lock);
        if (size != m_size)
            Resize(size);
    }
    QImage out;
    if (LookUp(position, out))
        return out;
    if (position % m_count == 0) {
        // The first frame is decoded already: a pass starts without waiting for the decoder,
        // which meanwhile reads on from it.
        out = Prepare(m_picture->first, size);
        Store(position, out, size);
    } else {
        std::lock_guard decode(m_decodeLock);
        // The pool may have stored it while this thread waited for the decoder.
        if (!LookUp(position, out)) {
            const std::int64_t until = Seek(position);
            // Each frame passed is read at the file's size and prepared at the size shown; a
            // floor charges what a frame of a tiny screen still costs.
            const QSize fileSize = m_picture->GetSize();
            const std::int64_t pixels = std::max<std::int64_t>(
                {MIN_FRAME_COST_PIXELS, std::int64_t{fileSize.width()} * fileSize.height(),
                 std::int64_t{size.width()} * size.height()});
            std::int64_t budget = LIMIT_SYNC_PIXELS;
            while (m_decoderAt <= until) {
                const std::int64_t at = m_decoderAt;
                out = DecodeNext(size);
                Store(at, out, size);
                budget -= pixels;
                if (budget <= 0)
                    break;
            }
        }
    }
    std::lock_guard guard(m_lock);
    PostMissing();
    return out;
}

bool CGifFrameStream::CState::FindMissing(std::int64_t& target) const {
    if (m_want < 0 || m_size.isEmpty())
        return false;
    const int ahead = AheadFrames();
    for (std::int64_t p = m_want; p <= m_want + ahead; ++p)
        if (!IsHeld(p)) {
            target = p;
            return true;
        }
    return false;
}

void CGifFrameStream::CState::PostMissing() {
    std::int64_t target = -1;
    if (m_stop || m_posted || !FindMissing(target))
        return;
    m_posted = true;
    m_pool.Post(
        [state = shared_from_this(), target, size = m_size] { state->RunJob(target, size); });
}

void CGifFrameStream::CState::RunJob(std::int64_t target, QSize size) {
    {
        std::lock_guard decode(m_decodeLock);
        bool wanted = false;
        {
            // The asking thread may have decoded it meanwhile, or the viewer moved on.
            std::lock_guard guard(m_lock);
            wanted = !m_stop && FindMissing(target);
        }
        if (wanted) {
            // One frame a job: the asking thread waits for the decoder one frame at most, and
            // the other animations' frames take their turn.
            Seek(target);
            const std::int64_t at = m_decoderAt;
            const QImage frame = DecodeNext(size);
            Store(at, frame, size);
        }
    }
    std::lock_guard guard(m_lock);
    m_posted = false;
    PostMissing();
}

CGifFrameStream::CGifFrameStream(std::shared_ptr<const CPictureFrames> picture,
                                 CFrameDecodePool& pool)
    : m_state(std::make_shared<CState>(std::move(picture), pool)) {}

CGifFrameStream::~CGifFrameStream() {
    m_state->Stop();
}

QImage CGifFrameStream::GetFrame(std::int64_t position, QSize size) {
    return m_state->GetFrame(position, size);
}

std::int64_t CGifFrameStream::GetWindowBytes() const {
    return m_state->GetHeldBytes();
}

std::int64_t CGifFrameStream::GetDecodedCount() const {
    return m_state->GetDecodedCount();
}

bool CGifFrameStream::KeepsWhole() const {
    return m_state->KeepsWhole();
}

std::int64_t GetKeptLoopsBytes() {
    return g_keptLoopsBytes.load();
}
