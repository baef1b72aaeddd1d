/*
 * Holds what a sprite shows and plays. That is text with a font and colour, a picture as shared
 * bytes or, when large, as a file path, and a sound as bytes or a path. GetRendering works out the
 * sprite's size lazily and keeps each result in a cache. Setters that change the look drop the
 * cache; the sound setters leave it. A default copy shares the pointers, and a setter replaces
 * only its own copy's pointer, so the other copy keeps its cache.
 */
#include "platform/drawing/sprite_spec.h"

#include "platform/drawing/picture.h"
#include "platform/drawing/picture_internal.h"
#include "platform/system/files.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace {

const std::vector<std::uint8_t>& EmptyBytes() {
    static const std::vector<std::uint8_t> empty;
    return empty;
}

} // namespace

CSpriteSpec::CSpriteSpec() = default;
CSpriteSpec::CSpriteSpec(const CSpriteSpec& other) = default;
CSpriteSpec& CSpriteSpec::operator=(const CSpriteSpec& other) = default;
CSpriteSpec::~CSpriteSpec() = default;

// Assigning a fresh default also drops the cache and any sound.
void CSpriteSpec::Reset() {
    *this = CSpriteSpec();
}

void CSpriteSpec::SetText(const std::string& text) {
    m_text = text;
    DropCache();
}

void CSpriteSpec::SetFont(const std::string& fontText) {
    m_font = fontText;
    DropCache();
}

// Only a changed colour drops the cache, whereas SetText and SetFont always drop it.
void CSpriteSpec::SetTextColor(std::uint32_t colorref) {
    if (colorref != m_textColor)
        DropCache();
    m_textColor = colorref;
}

void CSpriteSpec::SetPicture(const std::vector<std::uint8_t>& bytes) {
    SetPicture(std::vector<std::uint8_t>(bytes));
}

// Bytes and a file path exclude each other. Empty bytes leave no pointer, and GetPicture then
// returns the shared empty vector.
void CSpriteSpec::SetPicture(std::vector<std::uint8_t>&& bytes) {
    m_pictureFile.clear();
    if (bytes.empty())
        m_picture.reset();
    else
        m_picture = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    DropCache();
}

void CSpriteSpec::SetPictureFile(const std::string& path) {
    std::error_code error;
    const std::uintmax_t fileBytes = std::filesystem::file_size(std::filesystem::path(path), error);
    // A size that cannot be read, or one below the limit, takes the in-memory path. Larger files
    // are kept by path only.
    if (error || fileBytes < LIMIT_INLINE_FILE_BYTES) {
        std::vector<std::uint8_t> bytes;
        ReadFileBytes(path, bytes);
        SetPicture(std::move(bytes));
        return;
    }
    m_picture.reset();
    m_pictureFile = path;
    DropCache();
}

const std::vector<std::uint8_t>& CSpriteSpec::GetPicture() const {
    return m_picture ? *m_picture : EmptyBytes();
}

bool CSpriteSpec::HasPicture() const {
    return (m_picture && !m_picture->empty()) || !m_pictureFile.empty();
}

void CSpriteSpec::SetSound(const std::vector<std::uint8_t>& wavBytes) {
    m_soundFile.clear();
    if (wavBytes.empty())
        m_sound.reset();
    else
        m_sound = std::make_shared<const std::vector<std::uint8_t>>(wavBytes);
}

void CSpriteSpec::SetSoundFile(const std::string& wavPath) {
    m_sound.reset();
    m_soundFile = wavPath;
}

const std::vector<std::uint8_t>& CSpriteSpec::GetSound() const {
    return m_sound ? *m_sound : EmptyBytes();
}

// Text takes precedence over a picture file, and a picture file over picture bytes. Each size is
// computed once per cache. Bytes that decode to no frames still mark framesReady, so they are not
// decoded again.
CSpriteRendering CSpriteSpec::GetRendering() const {
    CSpriteSpecCache& cache = GetCache();
    QSize size;
    if (!m_text.empty()) {
        if (!cache.textReady) {
            cache.textImage = RenderTextImage(m_text, m_font, m_textColor);
            cache.textReady = true;
        }
        size = cache.textImage.size();
    } else if (!m_pictureFile.empty()) {
        if (!cache.fileSizeReady) {
            const CSizeValue fileSize = GetPictureFileSize(m_pictureFile);
            cache.fileSize = QSize(fileSize.width, fileSize.height);
            cache.fileSizeReady = true;
        }
        size = cache.fileSize;
    } else {
        if (!cache.framesReady) {
            if (m_picture) {
                auto frames =
                    std::make_shared<CPictureFrames>(DecodePictureFrames(m_picture, true));
                if (!frames->IsEmpty())
                    cache.frames = std::move(frames);
            }
            cache.framesReady = true;
        }
        if (cache.frames)
            size = cache.frames->GetSize();
    }
    // An invalid size, as with no text, no file and no frames, gives the default rendering.
    if (!size.isValid())
        return {};
    return {size.width(), size.height()};
}

// This is const but creates the cache on first use, so a fresh spec measures its size on its first
// GetRendering.
CSpriteSpecCache& CSpriteSpec::GetCache() const {
    if (!m_cache)
        m_cache = std::make_shared<CSpriteSpecCache>();
    return *m_cache;
}

void CSpriteSpec::DropCache() {
    m_cache.reset();
}
