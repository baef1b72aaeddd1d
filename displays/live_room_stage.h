#pragma once

#include <memory>
#include <string>
#include <vector>

class CAnimationCanvas;
class CClockDisplay;
class CMediaPlayer;
class CWinForm;

// Scopes of CLiveRoomStage::ClearSprites; any value other than the first two clears the base
// layers only.
inline constexpr int CLEAR_SCOPE_ALL = 0;
inline constexpr int CLEAR_SCOPE_CONTENT = 1;
inline constexpr int CLEAR_SCOPE_BASE = 2;

// What the controller, the mode panels and the display elements may do to the live room: draw on
// its canvas, drive its players and clock, clear it. The room hands itself over as this when it
// builds the forms it owns, so the folders below it never reach up to the room's own header.
class CLiveRoomStage {
public:
    virtual ~CLiveRoomStage() = default;

    // The room's window, for what the controller sets on the frame (the title bar).
    virtual CWinForm& GetRoomForm() = 0;
    virtual CAnimationCanvas& GetCanvas() = 0;
    virtual CClockDisplay& GetClockDisplay() = 0;

    // Removes the named layers of a scope (CLEAR_SCOPE_*), each name's topmost sprite only; then
    // whatever the scope stops the quiz video, removes the course and custom videos and reloads
    // the background. Custom modules and emoticons survive every scope.
    virtual void ClearSprites(int scope) = 0;
    // Removes the product videos; with reload > 0 the background is loaded again from settings.
    virtual void ResetBackground(int reload) = 0;
    // Removes the clock layer and stops its timer.
    virtual void HideClock() = 0;

    // The quiz video at (x, y), 416 x 234, when the file exists.
    virtual void PlayQuizVideo(const std::string& path, int x, int y) = 0;
    // Parks the quiz player again when it shows a video.
    virtual void StopMainPlayer() = 0;
    virtual void AddCustomVideo(const std::string& path, int width, int height) = 0;
    virtual void AddProductVideo(const std::string& path, int x, int y, int width, int height) = 0;
    virtual void AddCourseVideo(const std::string& path) = 0;
    virtual const std::vector<std::unique_ptr<CMediaPlayer>>& GetCoursePlayers() const = 0;
    // 1: the quiz and custom players take no mouse input; 0: they take it again.
    virtual void SetPlayersLocked(int locked) = 0;
    // Destroys the custom-module videos (also when the streamer clears the custom modules).
    virtual void ClearCustomPlayers() = 0;

    // StopCamera releases the capture in any state and joins its thread; every start stops first.
    virtual void StartCamera(bool wholeWindow) = 0;
    virtual void StopCamera() = 0;

protected:
    CLiveRoomStage() = default;
    CLiveRoomStage(const CLiveRoomStage&) = default;
    CLiveRoomStage& operator=(const CLiveRoomStage&) = default;
};
