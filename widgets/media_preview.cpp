#include "widgets/media_preview.h"

#include "util/file_types.h"

#include <algorithm>

CMediaPreview::CMediaPreview() : m_target(this) {
    Bind(EVT_CREATED, m_target, &CMediaPreview::OnCreate);
    Bind(EVT_RESIZED, m_target, &CMediaPreview::OnResize);
    m_player.Bind(EVT_PLAY_STATE_CHANGED, m_target, &CMediaPreview::OnPlayStateChange);
}

CMediaPreview::~CMediaPreview() {
    // A player event that arrives while the members go away must find no handler.
    m_target.Detach();
}

int CMediaPreview::OnCreate(CObjectBase&, int) {
    m_picture.Create(*this, 0, 0, 1, 1);
    m_picture.SetBackgroundColor(COLOR_PREVIEW_BACKGROUND);
    m_picture.SetBackgroundStretch(true);

    m_gifView.Create(*this, 0, 0, 1, 1);
    m_gifView.SetBackgroundColor(COLOR_PREVIEW_BACKGROUND);
    m_gifView.SetDrawMode(CGifView::DRAW_MODE_STRETCH);

    m_player.Create(*this, 0, 0, 1, 1);
    m_player.SetUiMode("none");
    m_player.SetEnableContextMenu(false);
    m_player.SetStretchToFit(true);
    m_player.SetMute(true);
    m_player.SetVolume(0);
    m_player.SetAutoStart(true);
    m_player.Close();
    m_player.SetDisabled(true);

    m_picture.Show();
    m_gifView.Hide();
    m_player.Hide();
    return 0;
}

void CMediaPreview::SetBorder(bool thinLine) {
    m_border = thinLine;
    CPanelBase::SetBorder(thinLine);
    OnResize(*this, 0);
}

int CMediaPreview::OnResize(CObjectBase&, int) {
    // Children filling the whole panel would paint over its border, and an empty layout of
    // bordered previews would read as one grey block.
    const int inset = m_border ? 1 : 0;
    const int width = std::max(1, GetWidth() - 2 * inset);
    const int height = std::max(1, GetHeight() - 2 * inset);
    m_picture.Move(inset, inset, width, height);
    m_gifView.Move(inset, inset, width, height);
    m_player.Move(inset, inset, width, height);
    return 0;
}

int CMediaPreview::OnPlayStateChange(CObjectBase&, int, int state) {
    // Stopped at the end, opening or ready: play (again), so previews loop by themselves.
    if (state == PLAYSTATE_STOPPED || state == PLAYSTATE_TRANSITIONING || state == PLAYSTATE_READY)
        m_player.GetControls().Play();
    return 0;
}

void CMediaPreview::ShowFile(const std::string& path) {
    m_path = path;
    // A video switched away from is only hidden: it goes on (muted) until the preview shows a
    // video again, is cleared, or gets a file of no known type.
    if (IsGifFile(path)) {
        m_player.Hide();
        m_picture.Hide();
        m_gifView.Show();
        m_gifView.LoadFile(path);
    } else if (IsImageFile(path)) {
        m_player.Hide();
        m_gifView.Hide();
        m_picture.Show();
        m_picture.SetBackgroundFile(path);
    } else if (IsPlayableVideoFile(path)) {
        m_picture.Hide();
        m_gifView.Hide();
        m_player.Show();
        m_player.Close();
        m_player.SetUrl(path);
    } else {
        m_player.Hide();
        m_gifView.Hide();
        m_picture.Show();
        // Decoded by its bytes, as the room decodes a picture it is given: a WebP, a TIFF or a
        // JPEG named .jpeg shows here as it will on air; anything else leaves the panel empty.
        m_picture.SetBackgroundFile(path);
        m_player.Close();
        m_player.SetUrl("");
        m_gifView.LoadFile("");
    }
}

void CMediaPreview::Clear() {
    if (IsPlayableVideoFile(m_path)) {
        m_player.Close();
        m_player.SetUrl("");
        m_player.Hide();
        m_gifView.Hide();
    } else if (IsGifFile(m_path)) {
        m_gifView.LoadData({});
        m_gifView.Hide();
        m_player.Hide();
    }
    // The picture panel is what an empty preview shows, and a GIF or video shown after a picture
    // only hid it: whatever the path was, the earlier picture must not come back.
    m_picture.ClearBackground();
    m_picture.Show();
    m_path.clear();
}
