#pragma once

#include "platform/controls/panel_base.h"
#include "platform/core/event_target.h"
#include "platform/media/gif_view.h"
#include "platform/media/media_player.h"

#include <string>

// The small preview of a file the streamer has picked: a still picture, a GIF animation or a
// video, chosen by the file's extension. Three children cover the whole preview and one of them
// is visible at a time (the grey picture panel when nothing is shown). Videos are muted and take
// no input, and they loop: the preview plays again whenever its player stops.
class CMediaPreview : public CPanelBase {
public:
    static constexpr std::uint32_t COLOR_PREVIEW_BACKGROUND = 0x808080;

    CMediaPreview();
    // The children's handlers are bound to this object, so a preview is not copied.
    CMediaPreview(const CMediaPreview&) = delete;
    CMediaPreview& operator=(const CMediaPreview&) = delete;
    ~CMediaPreview() override;

    // Shows the file by its type (a GIF or a video by its extension; anything else as a picture
    // decoded by its bytes, the empty grey panel where it is none) and keeps the path, whether or
    // not the file loads.
    void ShowFile(const std::string& path);
    // Empties what is shown and the path.
    void Clear();
    std::string GetFile() const { return m_path; }
    // The thin line border stays visible around what is shown: the children sit inside it.
    void SetBorder(bool thinLine);

    // Tests reach the controls through their own probe; the program lays them out itself.
    friend class CMediaPreviewProbe;

    int OnCreate(CObjectBase& sender, int tag);
    int OnResize(CObjectBase& sender, int tag);
    int OnPlayStateChange(CObjectBase& sender, int tag, int state);

private:
    CPanel m_picture;
    CGifView m_gifView;
    CMediaPlayer m_player;
    std::string m_path;
    bool m_border = false;
    CEventTarget m_target;
};
