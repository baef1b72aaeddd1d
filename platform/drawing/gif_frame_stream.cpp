#include "platform/drawing/gif_frame_stream_internal.h"

#include <QBuffer>
#include <QHashFunctions>
#include <QImageReader>

#include <algorithm>
#include <atomic>
#include <tuple>
#include <utility>
#include <vector>

namespace {

std::atomic<std::int64_t> g_keptLoopsBytes{0};

// Takes `bytes` from the budget of loops kept whole; false, with nothing taken, when it is short.
bool ReserveLoop(std::int64_t bytes) {
    std::int64_t used = GetKeptLoopsBytes();
    do {
        if (used + bytes > CGifFrameStream::LIMIT_KEPT_LOOPS_BYTES)
            return false;
    } while (!g_keptLoopsBytes.compare_exchange_weak(used, used + bytes));
    return true;
}

// The frame in the format and at the size the viewer draws it. An opaque animation is drawn with
// a plain copy; others are premultiplied, the format the painter blends fastest. Converting
// makes the frame's own copy in the same pass, leaving the reader's picture to the reader.
QImage Prepare(const CPictureFrames& picture, QImage frame, QSize size) {
    const QImage::Format format =
        picture.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    if (picture.opaque && frame.size() != size &&
        (frame.format() == QImage::Format_ARGB32 ||
         frame.format() == QImage::Format_ARGB32_Premultiplied)) {
        // Every pixel's alpha is 0xff already: the reader's own bytes read as RGB32 are scaled as
        // they are, without a converted copy at the file's size (the reader still holds them, so
        // changing their format in place would copy them).
        const QImage view(frame.constBits(), frame.width(), frame.height(), frame.bytesPerLine(),
                          QImage::Format_RGB32);
        return ConvertOnThisThread(
            view.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), format);
    }
    frame = ConvertOnThisThread(std::move(frame), format);
    if (frame.size() != size)
        frame = ConvertOnThisThread(
            frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), format);
    return frame;
}

// A frame of nothing, transparent (black when the animation is opaque), at that size.
QImage Blank(const CPictureFrames& picture, QSize size) {
    QImage blank(size, picture.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (!blank.isNull())
        blank.fill(picture.opaque ? 0xff000000u : 0u);
    return blank;
}

// What decoding one frame for `size` costs the asking thread, in pixels: each frame passed is read
// at the file's size and prepared at the size shown; a floor charges what a frame of a tiny
// screen still costs.
std::int64_t FrameCostPixels(const CPictureFrames& picture, QSize size) {
    const QSize file = picture.GetSize();
    return std::max<std::int64_t>({CGifFrameStream::MIN_FRAME_COST_PIXELS,
                                   std::int64_t{file.width()} * file.height(),
                                   std::int64_t{size.width()} * size.height()});
}

// One Qt reader going through the file in order. Not thread-safe: its owner holds a lock.
class CFrameReader {
public:
    explicit CFrameReader(const CPictureFrames& picture)
        : m_picture(picture), m_count(std::max(1, picture.GetFrameCount())) {}

    // The position the next read gives; -1 before the first.
    std::int64_t GetAt() const { return m_at; }
    // Puts the reader where a read gives `target` or a frame of its pass before it.
    void Seek(std::int64_t target) {
        const std::int64_t passStart = target - target % m_count;
        if (m_at < passStart || m_at > target) {
            m_at = passStart;
            m_reader.reset();
        }
    }
    // The frame at GetAt(), then the reader is on the next.
    QImage ReadNext(QSize size) {
        // Each pass reads the file from its start: a GIF's frames build on the ones before them.
        if (!m_reader || m_at % m_count == 0)
            Restart();
        QImage frame = m_reader->read();
        if (!frame.isNull())
            frame = Prepare(m_picture, std::move(frame), size);
        // A frame the file cannot give (cut short, damaged, larger than can be held) shows the
        // one before it; nothing at all before the first, when it is not held.
        if (frame.isNull() || frame.size() != size)
            frame = m_last.isNull() && m_picture.first.isNull()
                        ? Blank(m_picture, size)
                        : Prepare(m_picture, m_last.isNull() ? m_picture.first : m_last, size);
        m_last = frame;
        ++m_at;
        return frame;
    }
    // Lets the reader's own picture of the screen go (a whole frame at the file's size).
    void Release() {
        m_reader.reset();
        m_buffer.reset();
        m_last = QImage();
        m_at = -1;
    }

private:
    void Restart() {
        m_reader.reset();
        m_buffer = std::make_unique<QBuffer>();
        m_buffer->setData(m_picture.file);
        m_buffer->open(QIODevice::ReadOnly);
        m_reader = std::make_unique<QImageReader>(m_buffer.get(), "gif");
        m_reader->setAutoDetectImageFormat(false);
        m_at -= m_at % m_count;
    }

    const CPictureFrames& m_picture;
    const std::int64_t m_count;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QImageReader> m_reader;
    std::int64_t m_at = 0;
    QImage m_last; // the last frame read, shown again for one the file cannot give
};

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

// A loop kept whole at one size, shared by every stream of the same file at that size. The pool
// decodes it frame by frame from the first ask on; when every frame is held, the reader goes.
class CGifFrameStream::CKeptLoop : public std::enable_shared_from_this<CKeptLoop> {
public:
    // The loop of that file at that size, shared when one exists; null when it does not fit.
    static std::shared_ptr<CKeptLoop> Find(const std::shared_ptr<const CPictureFrames>& picture,
                                           QSize size, CFrameDecodePool& pool);

    CKeptLoop(std::shared_ptr<const CPictureFrames> picture, QSize size, std::int64_t reserved,
              CFrameDecodePool& pool)
        : m_picture(std::move(picture)), m_size(size), m_count(m_picture->GetFrameCount()),
          m_reserved(reserved), m_pool(pool), m_reader(*m_picture),
          m_frames(static_cast<std::size_t>(m_count)) {}
    ~CKeptLoop();

    // The frame, prepared on this thread when it has to be; the pool decodes the rest.
    QImage GetFrame(int frame);
    std::int64_t GetHeldBytes() const {
        std::lock_guard guard(m_lock);
        return m_heldBytes;
    }
    std::int64_t GetDecodedCount() const {
        std::lock_guard guard(m_lock);
        return m_decoded;
    }

private:
    struct CKey {
        std::size_t hash;
        qsizetype length;
        int count;
        int width;
        int height;
        bool operator<(const CKey& other) const {
            return std::tie(hash, length, count, width, height) <
                   std::tie(other.hash, other.length, other.count, other.width, other.height);
        }
    };
    static CKey MakeKey(const CPictureFrames& picture, QSize size);
    // Every loop alive, by file and size; a loop leaves when its last stream lets it go.
    static std::mutex s_registryLock;
    static std::multimap<CKey, std::weak_ptr<CKeptLoop>> s_registry;

    bool LookUp(int frame, QImage& out) const;
    void Store(int frame, const QImage& image);
    // Under m_decodeLock: reads one frame on from where the reader is, and lets the reader go
    // once nothing is missing.
    QImage ReadOne();
    bool IsWhole() const {
        std::lock_guard guard(m_lock);
        return m_held == m_count;
    }
    // Asks the pool for the next frame unless a job is out or the loop is whole.
    void PostMissing();
    void RunJob();

    const std::shared_ptr<const CPictureFrames> m_picture;
    const QSize m_size;
    const int m_count;
    const std::int64_t m_reserved;
    CFrameDecodePool& m_pool;

    std::mutex m_decodeLock;
    CFrameReader m_reader;

    mutable std::mutex m_lock;
    std::vector<QImage> m_frames;
    int m_held = 0;
    std::int64_t m_heldBytes = 0;
    std::int64_t m_decoded = 0;
    bool m_posted = false;
};

std::mutex CGifFrameStream::CKeptLoop::s_registryLock;
std::multimap<CGifFrameStream::CKeptLoop::CKey, std::weak_ptr<CGifFrameStream::CKeptLoop>>
    CGifFrameStream::CKeptLoop::s_registry;

CGifFrameStream::CKeptLoop::CKey CGifFrameStream::CKeptLoop::MakeKey(const CPictureFrames& picture,
                                                                     QSize size) {
    return {picture.fileHash != 0 ? picture.fileHash : qHash(picture.file), picture.file.size(),
            picture.GetFrameCount(), size.width(), size.height()};
}

std::shared_ptr<CGifFrameStream::CKeptLoop>
CGifFrameStream::CKeptLoop::Find(const std::shared_ptr<const CPictureFrames>& picture, QSize size,
                                 CFrameDecodePool& pool) {
    const std::int64_t bytes =
        std::int64_t{size.width()} * size.height() * 4 * std::max(1, picture->GetFrameCount());
    if (bytes <= 0 || bytes > LIMIT_LOOP_BYTES)
        return nullptr;
    const CKey key = MakeKey(*picture, size);
    std::lock_guard guard(s_registryLock);
    const auto [from, to] = s_registry.equal_range(key);
    for (auto it = from; it != to; ++it) {
        std::shared_ptr<CKeptLoop> loop = it->second.lock();
        // The same bytes, not only the same hash.
        if (loop && (loop->m_picture->file.constData() == picture->file.constData() ||
                     loop->m_picture->file == picture->file))
            return loop;
    }
    if (!ReserveLoop(bytes))
        return nullptr;
    auto loop = std::make_shared<CKeptLoop>(picture, size, bytes, pool);
    s_registry.emplace(key, loop);
    return loop;
}

CGifFrameStream::CKeptLoop::~CKeptLoop() {
    {
        std::lock_guard guard(s_registryLock);
        const auto [from, to] = s_registry.equal_range(MakeKey(*m_picture, m_size));
        for (auto it = from; it != to;)
            it = it->second.expired() ? s_registry.erase(it) : std::next(it);
    }
    g_keptLoopsBytes -= m_reserved;
    m_frames.clear();
    // Frames smaller than a mapped block stay in the heaps of the threads that decoded them.
    if (m_reserved >= 4LL * 1024 * 1024)
        TrimHeapsAside();
}

bool CGifFrameStream::CKeptLoop::LookUp(int frame, QImage& out) const {
    std::lock_guard guard(m_lock);
    const QImage& held = m_frames[static_cast<std::size_t>(frame)];
    if (held.isNull())
        return false;
    out = held;
    return true;
}

void CGifFrameStream::CKeptLoop::Store(int frame, const QImage& image) {
    std::lock_guard guard(m_lock);
    QImage& slot = m_frames[static_cast<std::size_t>(frame)];
    if (!slot.isNull())
        return;
    slot = image;
    ++m_held;
    m_heldBytes += image.sizeInBytes();
}

QImage CGifFrameStream::CKeptLoop::ReadOne() {
    const auto at = static_cast<int>(m_reader.GetAt());
    const QImage frame = m_reader.ReadNext(m_size);
    {
        std::lock_guard guard(m_lock);
        ++m_decoded;
    }
    Store(at, frame);
    if (IsWhole())
        m_reader.Release();
    return frame;
}

QImage CGifFrameStream::CKeptLoop::GetFrame(int frame) {
    QImage out;
    if (!LookUp(frame, out)) {
        if (frame == 0 && !m_picture->first.isNull()) {
            // The first frame is decoded already: a pass starts without waiting for the
            // decoder, which meanwhile reads on from it.
            out = Prepare(*m_picture, m_picture->first, m_size);
            Store(0, out);
        } else {
            std::lock_guard decode(m_decodeLock);
            // The pool may have stored it while this thread waited for the reader.
            if (!LookUp(frame, out)) {
                m_reader.Seek(frame);
                const std::int64_t cost = FrameCostPixels(*m_picture, m_size);
                std::int64_t budget = LIMIT_SYNC_PIXELS;
                while (m_reader.GetAt() >= 0 && m_reader.GetAt() <= frame && budget > 0) {
                    out = ReadOne();
                    budget -= cost;
                }
            }
        }
    }
    PostMissing();
    return out;
}

void CGifFrameStream::CKeptLoop::PostMissing() {
    {
        std::lock_guard guard(m_lock);
        if (m_posted || m_held == m_count)
            return;
        m_posted = true;
    }
    // Posted outside the loop's lock: the pool may start a thread.
    m_pool.PostFrame([weak = weak_from_this()] {
        if (const std::shared_ptr<CKeptLoop> loop = weak.lock())
            loop->RunJob();
    });
}

void CGifFrameStream::CKeptLoop::RunJob() {
    {
        // One frame a job: the asking thread waits for the reader one frame at most, and the
        // other animations' frames take their turn. The asking thread may have read it already.
        std::lock_guard decode(m_decodeLock);
        if (!IsWhole() && m_reader.GetAt() >= 0)
            ReadOne();
    }
    {
        std::lock_guard guard(m_lock);
        m_posted = false;
    }
    PostMissing();
}

// What a stream and the jobs it posts share: a job may still run when the stream has gone.
class CGifFrameStream::CState : public std::enable_shared_from_this<CState> {
public:
    CState(std::shared_ptr<const CPictureFrames> picture, CFrameDecodePool& pool)
        : m_picture(std::move(picture)),
          m_count(m_picture ? std::max(1, m_picture->GetFrameCount()) : 1), m_pool(pool),
          m_reader(m_picture ? *m_picture : s_none) {}

    QImage GetFrame(std::int64_t position, QSize size);
    // A job already out finds the stream stopped and posts no other; a shared loop is let go.
    void Stop() {
        std::shared_ptr<CKeptLoop> loop;
        std::lock_guard guard(m_lock);
        m_stop = true;
        loop.swap(m_loop);
        m_window.clear();
        m_heldBytes = 0;
    }
    std::int64_t GetHeldBytes() const {
        std::lock_guard guard(m_lock);
        return m_heldBytes + (m_loop ? m_loop->GetHeldBytes() : 0);
    }
    std::int64_t GetDecodedCount() const {
        std::lock_guard guard(m_lock);
        return m_decoded + (m_loop ? m_loop->GetDecodedCount() : 0);
    }
    bool KeepsWhole() const {
        std::lock_guard guard(m_lock);
        return m_loop != nullptr;
    }

private:
    static const CPictureFrames s_none;

    // Drops what was held for another size, and finds the loop kept whole at this one.
    void Resize(QSize size);
    int AheadFrames() const;
    void Store(std::int64_t position, const QImage& frame, QSize size);
    bool LookUp(std::int64_t position, QImage& out);
    // Under m_lock: the first position from the one asked for to the end of the window that is
    // not held, unless a job is out already or nothing is missing; marks the job out.
    bool TakeMissing(std::int64_t& target);
    // Posts the job TakeMissing found, outside m_lock: the pool may start a thread.
    void Post(std::int64_t target);
    void PostMissing();
    void RunJob(std::int64_t target, QSize size);

    const std::shared_ptr<const CPictureFrames> m_picture;
    const std::int64_t m_count;
    CFrameDecodePool& m_pool;

    std::mutex m_decodeLock;
    CFrameReader m_reader;

    mutable std::mutex m_lock;
    bool m_stop = false;
    bool m_posted = false; // a job of this stream is queued or running
    QSize m_size;          // written by the asking thread under m_lock
    std::shared_ptr<CKeptLoop> m_loop;
    std::int64_t m_want = -1;
    std::map<std::int64_t, QImage> m_window;
    std::int64_t m_heldBytes = 0;
    std::int64_t m_decoded = 0;
};

const CPictureFrames CGifFrameStream::CState::s_none;

int CGifFrameStream::CState::AheadFrames() const {
    const std::int64_t bytes =
        std::max<std::int64_t>(1, static_cast<std::int64_t>(m_size.width()) * m_size.height() * 4);
    return static_cast<int>(
        std::clamp<std::int64_t>(LIMIT_WINDOW_BYTES / bytes, 2, LIMIT_AHEAD_FRAMES));
}

void CGifFrameStream::CState::Resize(QSize size) {
    std::shared_ptr<CKeptLoop> loop = CKeptLoop::Find(m_picture, size, m_pool);
    std::map<std::int64_t, QImage> window;
    {
        std::lock_guard guard(m_lock);
        m_size = size;
        window.swap(m_window);
        m_heldBytes = 0;
        // The loop of the size before goes back to the budget (and its frames with it) when no
        // other stream shares it; after the lock, as the trim it may post.
        loop.swap(m_loop);
    }
}

void CGifFrameStream::CState::Store(std::int64_t position, const QImage& frame, QSize size) {
    std::lock_guard guard(m_lock);
    // Decoded for a size no longer shown.
    if (size != m_size || m_loop)
        return;
    if (position < m_want || position > m_want + AheadFrames() || m_window.count(position) != 0)
        return;
    m_window.emplace(position, frame);
    m_heldBytes += frame.sizeInBytes();
}

bool CGifFrameStream::CState::LookUp(std::int64_t position, QImage& out) {
    std::int64_t target = -1;
    bool post = false;
    bool found = false;
    {
        std::lock_guard guard(m_lock);
        m_want = position;
        while (!m_window.empty() && m_window.begin()->first < position) {
            m_heldBytes -= m_window.begin()->second.sizeInBytes();
            m_window.erase(m_window.begin());
        }
        const auto it = m_window.find(position);
        if (it != m_window.end()) {
            out = it->second;
            found = true;
            post = TakeMissing(target);
        }
    }
    if (post)
        Post(target);
    return found;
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
    // Only this thread writes m_size and m_loop.
    if (size != m_size)
        Resize(size);
    if (m_loop)
        return m_loop->GetFrame(static_cast<int>(position % m_count));
    QImage out;
    if (LookUp(position, out))
        return out;
    if (position % m_count == 0 && !m_picture->first.isNull()) {
        out = Prepare(*m_picture, m_picture->first, size);
        Store(position, out, size);
    } else {
        std::lock_guard decode(m_decodeLock);
        // The pool may have stored it while this thread waited for the decoder.
        if (!LookUp(position, out)) {
            m_reader.Seek(position);
            const std::int64_t cost = FrameCostPixels(*m_picture, size);
            std::int64_t budget = LIMIT_SYNC_PIXELS;
            while (m_reader.GetAt() <= position && budget > 0) {
                const std::int64_t at = m_reader.GetAt();
                out = m_reader.ReadNext(size);
                {
                    std::lock_guard guard(m_lock);
                    ++m_decoded;
                }
                Store(at, out, size);
                budget -= cost;
            }
        }
    }
    PostMissing();
    return out;
}

bool CGifFrameStream::CState::TakeMissing(std::int64_t& target) {
    if (m_stop || m_posted || m_loop || m_want < 0 || m_size.isEmpty())
        return false;
    const int ahead = AheadFrames();
    for (std::int64_t p = m_want; p <= m_want + ahead; ++p)
        if (m_window.count(p) == 0) {
            target = p;
            m_posted = true;
            return true;
        }
    return false;
}

void CGifFrameStream::CState::Post(std::int64_t target) {
    QSize size;
    {
        std::lock_guard guard(m_lock);
        size = m_size;
    }
    m_pool.PostFrame([state = shared_from_this(), target, size] { state->RunJob(target, size); });
}

void CGifFrameStream::CState::PostMissing() {
    std::int64_t target = -1;
    bool post = false;
    {
        std::lock_guard guard(m_lock);
        post = TakeMissing(target);
    }
    if (post)
        Post(target);
}

void CGifFrameStream::CState::RunJob(std::int64_t target, QSize size) {
    {
        std::lock_guard decode(m_decodeLock);
        bool wanted = false;
        {
            // The asking thread may have decoded it meanwhile, or the viewer moved on.
            std::lock_guard guard(m_lock);
            wanted = !m_stop && size == m_size && !m_loop && m_want >= 0;
            if (wanted) {
                wanted = false;
                for (std::int64_t p = m_want; p <= m_want + AheadFrames(); ++p)
                    if (m_window.count(p) == 0) {
                        target = p;
                        wanted = true;
                        break;
                    }
            }
        }
        if (wanted) {
            // One frame a job: the asking thread waits for the decoder one frame at most, and
            // the other animations' frames take their turn.
            m_reader.Seek(target);
            const std::int64_t at = m_reader.GetAt();
            const QImage frame = m_reader.ReadNext(size);
            {
                std::lock_guard guard(m_lock);
                ++m_decoded;
            }
            Store(at, frame, size);
        }
    }
    {
        std::lock_guard guard(m_lock);
        m_posted = false;
    }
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
