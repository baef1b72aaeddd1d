#include "platform/drawing/gif_frame_stream_internal.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

CGifFrameStream::CGifFrameStream(std::shared_ptr<const CPictureFrames> picture)
    : m_picture(std::move(picture)),
      m_count(m_picture ? std::max(1, m_picture->GetFrameCount()) : 1) {}

CGifFrameStream::~CGifFrameStream() {
    {
        std::lock_guard guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void CGifFrameStream::RestartDecoder(std::int64_t passStart) {
    m_reader.reset();
    m_buffer = std::make_unique<QBuffer>();
    m_buffer->setData(m_picture->file);
    m_buffer->open(QIODevice::ReadOnly);
    m_reader = std::make_unique<QImageReader>(m_buffer.get(), "gif");
    m_reader->setAutoDetectImageFormat(false);
    m_decoderAt = passStart;
}

QImage CGifFrameStream::DecodeNext(QSize size) {
    // Each pass reads the file from its start: a GIF's frames build on the ones before them.
    if (!m_reader || m_decoderAt % m_count == 0)
        RestartDecoder(m_decoderAt);
    QImage frame = m_reader->read();
    if (!frame.isNull())
        frame = Prepare(std::move(frame), size);
    // A frame the file cannot give (cut short, damaged, larger than can be held) shows the one
    // before it.
    if (frame.isNull() || frame.size() != size)
        frame = m_held.size() == size ? m_held : Prepare(m_picture->first, size);
    m_held = frame;
    ++m_decoderAt;
    {
        std::lock_guard guard(m_lock);
        ++m_decoded;
    }
    return frame;
}

QImage CGifFrameStream::Prepare(QImage frame, QSize size) const {
    // An opaque animation is drawn with a plain copy; others are premultiplied, the format the
    // painter blends fastest. Converting makes the frame's own copy in the same pass, leaving
    // the reader's picture to the reader.
    const QImage::Format format =
        m_picture->opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    if (frame.format() != format)
        frame = frame.convertToFormat(format);
    if (frame.size() != size) {
        frame = frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (frame.format() != format)
            frame = frame.convertToFormat(format);
    }
    return frame;
}

int CGifFrameStream::AheadFrames(QSize size) const {
    const std::int64_t bytes =
        std::max<std::int64_t>(1, static_cast<std::int64_t>(size.width()) * size.height() * 4);
    return static_cast<int>(
        std::clamp<std::int64_t>(LIMIT_WINDOW_BYTES / bytes, 2, LIMIT_AHEAD_FRAMES));
}

bool CGifFrameStream::KeepsAll(QSize size) const {
    const std::int64_t bytes = static_cast<std::int64_t>(size.width()) * size.height() * 4;
    return bytes > 0 && m_count <= LIMIT_WINDOW_BYTES / bytes;
}

bool CGifFrameStream::IsHeld(std::int64_t position) const {
    return m_window.count(position) != 0 || m_kept.count(position % m_count) != 0;
}

void CGifFrameStream::Store(std::int64_t position, const QImage& frame, QSize size) {
    std::lock_guard guard(m_lock);
    if (size != m_size)
        return;
    if (KeepsAll(size)) {
        if (m_kept.emplace(position % m_count, frame).second)
            m_windowBytes += frame.sizeInBytes();
        return;
    }
    if (position < m_want || position > m_want + AheadFrames(size) || m_window.count(position) != 0)
        return;
    m_window.emplace(position, frame);
    m_windowBytes += frame.sizeInBytes();
}

QImage CGifFrameStream::GetFrame(std::int64_t position, QSize size) {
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
    auto lookUp = [&](QImage& out) {
        std::lock_guard guard(m_lock);
        if (!m_worker.joinable())
            m_worker = std::thread(&CGifFrameStream::RunWorker, this);
        if (size != m_size) {
            m_size = size;
            m_window.clear();
            m_kept.clear();
            m_windowBytes = 0;
        }
        m_want = position;
        if (const auto kept = m_kept.find(position % m_count); kept != m_kept.end()) {
            out = kept->second;
            return true;
        }
        while (!m_window.empty() && m_window.begin()->first < position) {
            m_windowBytes -= m_window.begin()->second.sizeInBytes();
            m_window.erase(m_window.begin());
        }
        const auto found = m_window.find(position);
        if (found == m_window.end())
            return false;
        out = found->second;
        return true;
    };
    QImage out;
    if (lookUp(out)) {
        m_wake.notify_one();
        return out;
    }
    if (position % m_count == 0) {
        // The first frame is decoded already: a pass starts without waiting for the decoder,
        // which meanwhile reads on from it.
        out = Prepare(m_picture->first, size);
        Store(position, out, size);
        m_wake.notify_one();
        return out;
    }
    {
        std::lock_guard decode(m_decodeLock);
        // The worker may have stored it while this thread waited for the decoder.
        if (!lookUp(out)) {
            const std::int64_t passStart = position - position % m_count;
            if (m_decoderAt < passStart || m_decoderAt > position) {
                m_decoderAt = passStart;
                m_reader.reset();
            }
            // Each frame passed is read at the file's size and prepared at the size shown; a
            // floor charges what a frame of a tiny screen still costs.
            const QSize fileSize = m_picture->GetSize();
            const std::int64_t pixels = std::max<std::int64_t>(
                {MIN_FRAME_COST_PIXELS, std::int64_t{fileSize.width()} * fileSize.height(),
                 std::int64_t{size.width()} * size.height()});
            std::int64_t budget = LIMIT_SYNC_PIXELS;
            while (m_decoderAt <= position) {
                const std::int64_t at = m_decoderAt;
                out = DecodeNext(size);
                Store(at, out, size);
                budget -= pixels;
                if (budget <= 0)
                    break;
            }
        }
    }
    m_wake.notify_one();
    return out;
}

std::int64_t CGifFrameStream::GetWindowBytes() const {
    std::lock_guard guard(m_lock);
    return m_windowBytes;
}

std::int64_t CGifFrameStream::GetDecodedCount() const {
    std::lock_guard guard(m_lock);
    return m_decoded;
}

bool CGifFrameStream::FindMissing(std::int64_t& target) const {
    if (m_want < 0)
        return false;
    const int ahead = AheadFrames(m_size);
    for (std::int64_t p = m_want; p <= m_want + ahead; ++p)
        if (!IsHeld(p)) {
            target = p;
            return true;
        }
    return false;
}

void CGifFrameStream::RunWorker() {
    for (;;) {
        std::int64_t target = -1;
        {
            std::unique_lock guard(m_lock);
            m_wake.wait(guard, [&] { return m_stop || FindMissing(target); });
            if (m_stop)
                return;
        }
        // One frame at a time: the asking thread waits for the decoder one frame at most.
        std::lock_guard decode(m_decodeLock);
        QSize size;
        {
            // The asking thread may have decoded what was missing while this one waited.
            std::lock_guard guard(m_lock);
            if (m_stop)
                return;
            if (!FindMissing(target))
                continue;
            size = m_size;
        }
        const std::int64_t passStart = target - target % m_count;
        if (m_decoderAt < passStart || m_decoderAt > target) {
            m_decoderAt = passStart;
            m_reader.reset();
        }
        const std::int64_t at = m_decoderAt;
        const QImage frame = DecodeNext(size);
        Store(at, frame, size);
    }
}
