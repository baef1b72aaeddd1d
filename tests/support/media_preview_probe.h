#pragma once

#include "widgets/media_preview.h"

// What only tests read of the media preview: its controls, reached by reference.
class CMediaPreviewProbe {
public:
    explicit CMediaPreviewProbe(const CMediaPreview& preview) : m_preview(preview) {}

    const CPanel& GetPicturePanel() const { return m_preview.m_picture; }
    const CGifView& GetGifView() const { return m_preview.m_gifView; }
    const CMediaPlayer& GetPlayer() const { return m_preview.m_player; }

private:
    const CMediaPreview& m_preview;
};
