/*
 * Tries a file by running a separate checker program beside the executable. Check writes it a
 * four-line request on stdin (kind, debug or quiet, module path, file path) and reads a fault
 * number, frame size and detail from stdout. A shared run record ties the process's finish, its
 * failure to start and a time limit together: whichever comes first answers, once, and the
 * platform hooks are told when each check starts and ends.
 */
#include "platform/media/playable_check.h"

#include "platform/core/debug_output.h"
#include "platform/core/message_loop.h"
#include "platform/core/timer_queue.h"
#include "platform/hooks/platform_hooks.h"
#include "platform/media/media_module.h"

#include <QByteArray>
#include <QImageReader>
#include <QList>
#include <QProcess>
#include <QString>

#include <filesystem>
#include <utility>

namespace {

constexpr const char* NAME_CHECKER = "plumvane-media-check";

void TellCheck(bool started) {
    if (const auto& told = GetPlatformHooks().playableCheck)
        told(started);
}

// The same bound the player holds its frames to (the pictures' allocation limit).
bool IsFrameWithinBound(int width, int height) {
    // allocationLimit is in megabytes, so shifting by 20 gives bytes; zero or less means no bound.
    // With a limit of 256, 256 << 20 = 268435456 bytes, and a 1920x1080 frame at 4 bytes a pixel
    // (8294400) passes.
    const qint64 limitBytes = static_cast<qint64>(QImageReader::allocationLimit()) << 20;
    return limitBytes <= 0 || static_cast<qint64>(width) * height * 4 <= limitBytes;
}

// Beside the program, as the media module is.
QString FindChecker() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // Where the program's own path cannot be read, the bare name is started instead.
    return QString::fromStdString(error ? std::string(NAME_CHECKER)
                                        : (program.parent_path() / NAME_CHECKER).string());
}

// The checker's answer: the fault's number, the frame's width and height, the detail.
bool ReadAnswer(const QByteArray& out, CMediaCheck& check) {
    const QList<QByteArray> lines = out.split('\n');
    // Fewer than four pieces means the output held fewer than three newlines, so the answer is
    // incomplete.
    if (lines.size() < 4)
        return false;
    bool ok = false;
    const int fault = lines[0].toInt(&ok);
    if (!ok || fault < 0 || fault > static_cast<int>(CMediaFault::NO_ANSWER))
        return false;
    check.fault = static_cast<CMediaFault>(fault);
    check.frameWidth = lines[1].toInt();
    check.frameHeight = lines[2].toInt();
    const qsizetype detailAt = lines[0].size() + lines[1].size() + lines[2].size() + 3;
    check.detail = out.mid(detailAt).toStdString();
    return true;
}

} // namespace

// UI thread only.
struct CCheckRun {
    bool video = true;
    std::function<void(const CMediaCheck&)> answered;
    QProcess* process = nullptr; // deletes itself once it has ended
    CTimerQueue::CTimerId timer = 0;
    bool over = false; // answered or called off
};

namespace {

// No answer after this; the process is ended (where it still runs, it goes once its read
// returns, and only then is it deleted: nothing waits for it).
void End(CCheckRun& run) {
    run.over = true;
    CTimerQueue::RemoveTimer(run.timer);
    if (run.process != nullptr && run.process->state() != QProcess::NotRunning)
        run.process->kill();
    run.answered = nullptr;
}

void Answer(CCheckRun& run, const CMediaCheck& check) {
    if (run.over)
        return;
    // Taken out before End, which clears it; over is already set when it runs, so a Cancel from
    // inside the callback does nothing.
    const auto answered = std::move(run.answered);
    End(run);
    answered(check);
    // Each TellCheck(true) gets exactly one TellCheck(false), here or in Cancel, since both run
    // only while over is false and both set it.
    TellCheck(false);
}

CMediaCheck Failed(CMediaFault fault, const std::string& detail) {
    CMediaCheck check;
    check.fault = fault;
    check.detail = detail;
    return check;
}

std::unique_ptr<CPlayableCheck> Check(const std::string& path, bool video,
                                      std::function<void(const CMediaCheck&)> answered) {
    TellCheck(true);
    // Held by the check object and by the process's handlers; the timer holds it only weakly, so
    // it keeps no ended check alive.
    auto run = std::make_shared<CCheckRun>();
    run->video = video;
    run->answered = std::move(answered);
    auto* process = new QProcess();
    run->process = process;
    process->setProgram(FindChecker());
    if (IsDebugOutputOn())
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    else
        process->setStandardErrorFile(QProcess::nullDevice());
    const QByteArray request =
        QByteArray(video ? "video\n" : "sound\n") + (IsDebugOutputOn() ? "debug\n" : "quiet\n") +
        QByteArray::fromStdString(GetMediaModulePath()) + '\n' + QByteArray::fromStdString(path);
    QObject::connect(process, &QProcess::started, process, [process, request] {
        if (const auto& told = GetPlatformHooks().playableCheckProcess)
            told(process->processId());
        process->write(request);
        process->closeWriteChannel();
    });
    QObject::connect(
        process, &QProcess::finished, process,
        [run, process](int exitCode, QProcess::ExitStatus status) {
            // Cleared first, so End never touches a process already queued for deletion.
            run->process = nullptr;
            process->deleteLater();
            if (run->over)
                return;
            CMediaCheck check;
            // A crash, a nonzero exit or output that does not parse all become NOT_MEDIA with a
            // fixed detail.
            if (status != QProcess::NormalExit || exitCode != 0 ||
                !ReadAnswer(process->readAllStandardOutput(), check))
                check = Failed(CMediaFault::NOT_MEDIA, "the check ended without an answer");
            // The size bound is applied here, in the program, and only to a video the checker
            // passed.
            if (run->video && check.fault == CMediaFault::NONE &&
                !IsFrameWithinBound(check.frameWidth, check.frameHeight))
                check.fault = CMediaFault::TOO_LARGE;
            Answer(*run, check);
        });
    QObject::connect(
        process, &QProcess::errorOccurred, process,
        [run, process](QProcess::ProcessError error) {
            // Only a failure to start is answered here; a process that started reports through
            // finished, crash or not.
            if (error != QProcess::FailedToStart)
                return;
            run->process = nullptr;
            process->deleteLater();
            // Never inside the call that started it.
            PostToUiThread([run, why = process->errorString().toStdString()] {
                Answer(*run, Failed(CMediaFault::NO_MODULE, why));
            });
        });
    run->timer = CTimerQueue::AddTimer(LIMIT_CHECK_MS, false, [weak = std::weak_ptr(run)] {
        if (const auto kept = weak.lock())
            Answer(*kept, Failed(CMediaFault::NO_ANSWER,
                                 "no answer in " + std::to_string(LIMIT_CHECK_MS / 1000) + " s"));
    });
    process->start(QIODevice::ReadWrite);
    return std::make_unique<CPlayableCheck>(run);
}

} // namespace

void CPlayableCheck::Cancel() {
    if (m_run == nullptr || m_run->over)
        return;
    End(*m_run);
    TellCheck(false);
}

std::unique_ptr<CPlayableCheck>
CheckVideoPlayable(const std::string& path, std::function<void(const CMediaCheck&)> answered) {
    return Check(path, true, std::move(answered));
}

std::unique_ptr<CPlayableCheck>
CheckSoundPlayable(const std::string& path, std::function<void(const CMediaCheck&)> answered) {
    return Check(path, false, std::move(answered));
}
