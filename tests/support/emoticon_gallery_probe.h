#pragma once

#include "controller/emoticon_gallery.h"

// What only tests read of the emoticon gallery: its controls, reached by reference.
class CEmoticonGalleryProbe {
public:
    explicit CEmoticonGalleryProbe(CEmoticonGallery& gallery) : m_gallery(gallery) {}

    const CGroupBox& GetInnerFrame() const { return m_gallery.m_innerFrame; }
    const CScrollBar& GetScrollBar() const { return m_gallery.m_scrollBar; }
    const CEmoticonTile& GetTemplateTile() const { return m_gallery.m_templateTile; }

private:
    CEmoticonGallery& m_gallery;
};
