#include "config/settings.h"
#include "liveroom/live_room_form.h"
#include "platform/system/files.h"

#include <string>

namespace {

constexpr int SIZE_VIDEO_WIDTH = 416;
constexpr int SIZE_VIDEO_HEIGHT = 234;
constexpr int MOUSE_BUTTON_LEFT = 1;

// Every live-room video is silent, shows no controls and starts as soon as it has a URL.
void ApplyRoomPlayerSettings(CMediaPlayer& player) {
    player.SetUiMode("none");
    player.SetEnableContextMenu(false);
    player.SetStretchToFit(true);
    player.SetMute(true);
    player.SetVolume(0);
    player.SetAutoStart(true);
}

bool IsDraggablePlayerId(int playerId) {
    return playerId == PLAYER_ID_MAIN ||
           (playerId >= PLAYER_ID_CUSTOM_BASE && playerId < PLAYER_ID_PRODUCT_BASE);
}

} // namespace

void CLiveRoomForm::SetUpMainPlayer() {
    ApplyRoomPlayerSettings(m_mainPlayer);
    m_mainPlayer.Close();
    BindPlayerEvents(m_mainPlayer, PLAYER_ID_MAIN);
}

void CLiveRoomForm::BindPlayerEvents(CMediaPlayer& player, int playerId) {
    player.Bind(EVT_PLAY_STATE_CHANGED, m_target, &CLiveRoomForm::OnPlayStateChange, playerId);
    player.Bind(EVT_PLAYER_MOUSE_DOWN, m_target, &CLiveRoomForm::OnPlayerMouseDown, playerId);
    player.Bind(EVT_PLAYER_MOUSE_MOVE, m_target, &CLiveRoomForm::OnPlayerMouseMove, playerId);
    player.Bind(EVT_PLAYER_MOUSE_UP, m_target, &CLiveRoomForm::OnPlayerMouseUp, playerId);
    player.Bind(EVT_PLAYER_DBLCLK, m_target, &CLiveRoomForm::OnPlayerDoubleClick, playerId);
}

void CLiveRoomForm::DestroyPlayers(CPlayerList& players) {
    for (const auto& player : players)
        player->Destroy();
    players.clear();
}

void CLiveRoomForm::ClearCustomPlayers() {
    DestroyPlayers(m_customPlayers);
}

void CLiveRoomForm::PlayQuizVideo(const std::string& path, int x, int y) {
    if (!FileExists(path))
        return;
    m_mainPlayer.BringToTop();
    m_mainPlayer.Close();
    m_mainPlayer.Move(x, y, SIZE_VIDEO_WIDTH, SIZE_VIDEO_HEIGHT);
    m_mainPlayer.SetUrl(path);
    m_mainPlayer.GetControls().Play();
}

void CLiveRoomForm::StopMainPlayer() {
    if (!m_mainPlayer.IsVisible() || m_mainPlayer.GetWidth() == 1)
        return;
    m_mainPlayer.Close();
    m_mainPlayer.Hide();
    m_mainPlayer.Move(-1, -1, 1, 1);
}

CMediaPlayer& CLiveRoomForm::AddListPlayer(CPlayerList& players, int playerId) {
    players.push_back(std::make_unique<CMediaPlayer>());
    CMediaPlayer& player = *players.back();
    player.Create(*this, 0, 0, 1, 1);
    BindPlayerEvents(player, playerId);
    // Shown once the media is open, so a file that cannot play leaves no black box.
    player.Hide();
    return player;
}

void CLiveRoomForm::StartListPlayer(CMediaPlayer& player, const std::string& path, bool disabled) {
    ApplyRoomPlayerSettings(player);
    player.Close();
    // Course and product videos are fixed in place: they take no mouse input.
    if (disabled)
        player.SetDisabled(true);
    player.SetUrl(path);
    player.BringToTop();
}

void CLiveRoomForm::AddCustomVideo(const std::string& path, int width, int height) {
    const int index = static_cast<int>(m_customPlayers.size());
    CMediaPlayer& player = AddListPlayer(m_customPlayers, PLAYER_ID_CUSTOM_BASE + index);
    // Both coordinates come from one key, which nothing writes: custom videos start at (50, 200)
    // unless the key was put into the settings by hand.
    const std::string key = "cus_" + std::to_string(index + 1);
    player.Move(ReadConfigPosition(key, "50"), ReadConfigPosition(key, "200"), width, height);
    StartListPlayer(player, path, false);
}

void CLiveRoomForm::AddProductVideo(const std::string& path, int x, int y, int width, int height) {
    const int index = static_cast<int>(m_productPlayers.size());
    CMediaPlayer& player = AddListPlayer(m_productPlayers, PLAYER_ID_PRODUCT_BASE + index);
    player.Move(x, y, width, height);
    StartListPlayer(player, path, true);
}

void CLiveRoomForm::AddCourseVideo(const std::string& path) {
    CMediaPlayer& player = AddListPlayer(m_coursePlayers, PLAYER_ID_COURSE);
    player.Move(ReadConfigPosition("edu_x", "9"), ReadConfigPosition("edu_y", "30"),
                SIZE_VIDEO_WIDTH, SIZE_VIDEO_HEIGHT);
    StartListPlayer(player, path, true);
}

void CLiveRoomForm::SetPlayersLocked(int locked) {
    const bool disabled = locked == 1;
    m_mainPlayer.SetDisabled(disabled);
    for (const auto& player : m_customPlayers)
        player->SetDisabled(disabled);
}

CMediaPlayer* CLiveRoomForm::FindPlayer(int playerId) {
    const auto at = [](CPlayerList& players, int index) -> CMediaPlayer* {
        if (index < 0 || index >= static_cast<int>(players.size()))
            return nullptr;
        return players[static_cast<std::size_t>(index)].get();
    };
    if (playerId == PLAYER_ID_MAIN)
        return &m_mainPlayer;
    if (playerId == PLAYER_ID_COURSE)
        return at(m_coursePlayers, 0);
    if (playerId >= PLAYER_ID_CUSTOM_BASE && playerId < PLAYER_ID_PRODUCT_BASE)
        return at(m_customPlayers, playerId - PLAYER_ID_CUSTOM_BASE);
    if (playerId >= PLAYER_ID_PRODUCT_BASE && playerId < 2 * PLAYER_ID_PRODUCT_BASE)
        return at(m_productPlayers, playerId - PLAYER_ID_PRODUCT_BASE);
    return nullptr;
}

int CLiveRoomForm::OnPlayStateChange(CObjectBase&, int playerId, int state) {
    CMediaPlayer* player = FindPlayer(playerId);
    if (player == nullptr)
        return 0;
    // Every live-room video loops until it is closed: the player goes on from the end by
    // itself, in the file's own time, so the stop that follows the end asks for nothing.
    if (state == PLAYSTATE_TRANSITIONING || state == PLAYSTATE_READY)
        player->Show();
    return 0;
}

int CLiveRoomForm::OnPlayerMouseDown(CObjectBase&, int playerId, int button, int, int x, int y) {
    CMediaPlayer* player = IsDraggablePlayerId(playerId) ? FindPlayer(playerId) : nullptr;
    if (player == nullptr || button != MOUSE_BUTTON_LEFT)
        return 0;
    m_playerDragging = 1;
    player->GetControls().Pause();
    // Where the player was taken hold of, in its own coordinates, so that it follows the cursor
    // without a jump.
    m_dragOffsetX = x;
    m_dragOffsetY = y;
    return 0;
}

int CLiveRoomForm::OnPlayerMouseMove(CObjectBase&, int playerId, int, int, int x, int y) {
    CMediaPlayer* player = IsDraggablePlayerId(playerId) ? FindPlayer(playerId) : nullptr;
    if (player == nullptr || m_playerDragging != 1)
        return 0;
    const int newX = player->GetLeft() + x - m_dragOffsetX;
    const int newY = player->GetTop() + y - m_dragOffsetY;
    if (playerId == PLAYER_ID_MAIN) {
        // The quiz title is placed where the quiz video was left.
        WriteConfigInt("subs_x", newX);
        WriteConfigInt("subs_y", newY);
    }
    player->SetPosition(newX, newY);
    return 0;
}

int CLiveRoomForm::OnPlayerMouseUp(CObjectBase&, int playerId, int button, int, int, int) {
    CMediaPlayer* player = IsDraggablePlayerId(playerId) ? FindPlayer(playerId) : nullptr;
    if (player == nullptr || button != MOUSE_BUTTON_LEFT)
        return 0;
    m_playerDragging = 0;
    player->GetControls().Play();
    return 0;
}

int CLiveRoomForm::OnPlayerDoubleClick(CObjectBase&, int playerId) {
    if (playerId == PLAYER_ID_MAIN)
        m_mainPlayer.SetFullScreen(false);
    return 0;
}
