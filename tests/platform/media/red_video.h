#pragma once

// Red videos for the tests that play through the real engine, made by ffmpeg (installed with
// the build tools).

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

enum class CRedVideoCodec { H264, MJPEG };

// A two-second red video of the size ("64x36") in the folder: H.264 in MP4, or MJPEG in AVI.
// Empty when ffmpeg could not make it.
inline QString MakeRedVideo(const QTemporaryDir& dir, const QString& size,
                            CRedVideoCodec codec = CRedVideoCodec::H264) {
    const bool mjpeg = codec == CRedVideoCodec::MJPEG;
    const QString video = QDir(dir.path()).filePath("red-" + size + (mjpeg ? ".avi" : ".mp4"));
    QStringList args = {"-loglevel",
                        "error",
                        "-y",
                        "-f",
                        "lavfi",
                        "-i",
                        "color=c=red:size=" + size + ":rate=25:duration=2"};
    if (mjpeg)
        args << "-c:v"
             << "mjpeg"
             << "-pix_fmt"
             << "yuvj420p";
    else
        args << "-pix_fmt"
             << "yuv420p";
    args << video;
    return QProcess::execute("ffmpeg", args) == 0 ? video : QString();
}
