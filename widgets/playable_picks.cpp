/*
 * Builds the warning texts for a picked video or sound that cannot play, and runs a picker's
 * playability check. Check makes a fresh token in m_pending and hands the callback only a weak
 * reference to it, so once the picker no longer holds that token (a newer Check or Cancel replaced
 * or reset it), the older answer does nothing. An answer with no fault runs `accepted`; any other
 * shows a box on `owner` with the text from DescribeUnplayableVideo or DescribeUnplayableSound.
 */
#include "widgets/playable_picks.h"

#include "platform/controls/win_control.h"
#include "platform/media/playable_check.h"

#include <utility>

namespace {

constexpr char CAPTION_INFO[] = "信息:";
constexpr char TEXT_VIDEO_HEAD[] = "无法播放所选的视频文件:\n";
constexpr char TEXT_VIDEO_TAIL[] = "\n请换用可以正常播放的MP4、AVI或MKV视频。";
constexpr char TEXT_SOUND_HEAD[] = "无法播放所选的声音文件:\n";
constexpr char TEXT_SOUND_TAIL[] =
    "\n请选择WAV声音文件，可用系统录音机录制，或用音频软件另存为WAV格式。";

// Covers only the faults both kinds share; any other fault gives an empty string, which tells the
// caller to supply its own reason.
std::string DescribeCommon(const CMediaCheck& check) {
    switch (check.fault) {
    case CMediaFault::UNREADABLE:
        return "文件无法读取，可能已被移走或没有读取权限（" + check.detail + "）。";
    case CMediaFault::NO_MODULE:
        return "程序的媒体组件无法加载，请重新安装本程序（" + check.detail + "）。";
    case CMediaFault::NO_ANSWER:
        // Integer division truncates: a limit of 5500 ms would read as 5 seconds.
        return "文件在" + std::to_string(LIMIT_CHECK_MS / 1000) +
               "秒内没有读出，可能位于没有响应的网络共享或外接设备上，请将文件复制到本机后再选择。";
    default:
        return {};
    }
}

// FFmpeg's short format names as streamers know the formats.
std::string NameSoundFormat(const std::string& format) {
    // Matched exactly; an unlisted or empty format name gives an empty string, and the caller
    // falls back to its generic not-WAV text.
    static const std::pair<const char*, const char*> NAMES[] = {
        {"mp3", "MP3"},   {"aac", "AAC"}, {"mov", "MP4/M4A"}, {"ogg", "OGG"},
        {"flac", "FLAC"}, {"asf", "WMA"}, {"amr", "AMR"},     {"matroska", "MKA/WEBM"},
    };
    for (const auto& [ffmpeg, known] : NAMES)
        if (format == ffmpeg)
            return known;
    return {};
}

} // namespace

std::string DescribeUnplayableVideo(const std::string& path, const CMediaCheck& check) {
    // A shared fault keeps DescribeCommon's text through the default branch; a fault neither
    // shared nor listed leaves the reason empty, so the box holds only head, path and tail.
    std::string why = DescribeCommon(check);
    switch (check.fault) {
    case CMediaFault::UNFINISHED:
        why = "文件不完整：缺少MP4的索引信息，通常是录制时被中断（录屏软件异常退出、断电等）。";
        break;
    case CMediaFault::SOUND_ONLY:
        why = "文件中只有声音，没有视频画面。";
        break;
    case CMediaFault::COVER_ONLY:
        why = "文件中只有一张封面图片，没有视频画面。";
        break;
    case CMediaFault::NO_VIDEO:
        why = "文件中没有视频画面。";
        break;
    case CMediaFault::NO_DECODER:
        why = "视频的编码格式（" + check.detail + "）无法解码。";
        break;
    case CMediaFault::NO_PICTURE:
        why = "视频画面无法解码，文件可能已经损坏（" + check.detail + "）。";
        break;
    case CMediaFault::TOO_LARGE:
        why = "视频画面过大（" + std::to_string(check.frameWidth) + "×" +
              std::to_string(check.frameHeight) + "），超出了播放器能容纳的大小。";
        break;
    case CMediaFault::NOT_MEDIA:
    // Faults from the sound side get a generic not-a-video reason when they come from a video
    // check.
    case CMediaFault::NOT_WAV:
    case CMediaFault::NO_SOUND:
        why = "文件不是可以播放的视频格式，或者已经损坏。";
        break;
    default:
        break;
    }
    return TEXT_VIDEO_HEAD + path + "\n" + why + TEXT_VIDEO_TAIL;
}

std::string DescribeUnplayableSound(const std::string& path, const CMediaCheck& check) {
    std::string why = DescribeCommon(check);
    // For NOT_WAV, `check.detail` carries the detected format's short name.
    if (check.fault == CMediaFault::NOT_WAV) {
        const std::string known = NameSoundFormat(check.detail);
        why = known.empty() ? "文件不是WAV声音文件。"
                            : "这是一个" + known + "声音文件，只是扩展名为.wav，并不是WAV文件。";
    } else if (why.empty()) {
        why = "文件中没有可以播放的声音，可能已经损坏。";
    }
    return TEXT_SOUND_HEAD + path + "\n" + why + TEXT_SOUND_TAIL;
}

void CPlayablePick::CheckVideo(const CWinControl& owner, const std::string& path,
                               std::function<void()> accepted) {
    Check(owner, path, true, std::move(accepted));
}

void CPlayablePick::CheckSound(const CWinControl& owner, const std::string& path,
                               std::function<void()> accepted) {
    Check(owner, path, false, std::move(accepted));
}

void CPlayablePick::Check(const CWinControl& owner, const std::string& path, bool video,
                          std::function<void()> accepted) {
    m_pending = std::make_shared<int>();
    const std::weak_ptr<int> pending = m_pending;
    // `owner` is captured by reference, so it must outlive the check or the check must be called
    // off first.
    const auto answered = [pending, &owner, path, video,
                           accepted = std::move(accepted)](const CMediaCheck& check) {
        // Superseded by a newer pick, or the picker has gone.
        if (pending.expired())
            return;
        if (check.fault == CMediaFault::NONE) {
            accepted();
            return;
        }
        owner.MessageBox(video ? DescribeUnplayableVideo(path, check)
                               : DescribeUnplayableSound(path, check),
                         CAPTION_INFO, MB_OK | MB_ICONWARNING);
    };
    // The older check, if any, is called off first.
    m_check.reset();
    m_check = video ? CheckVideoPlayable(path, answered) : CheckSoundPlayable(path, answered);
}
