#pragma once

// Test videos made at test time by ffmpeg (installed with the build tools) in a temporary
// folder: a pattern of four quadrants (red, green, blue, white) in any codec and layout, and
// the pieces the tests cut, join and turn.

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>

namespace testvideo {

// The pattern's quadrants, top-left, top-right, bottom-left, bottom-right.
inline constexpr std::uint32_t RED = 0xFF0000;
inline constexpr std::uint32_t GREEN = 0x00FF00;
inline constexpr std::uint32_t BLUE = 0x0000FF;
inline constexpr std::uint32_t WHITE = 0xFFFFFF;

inline bool RunFfmpeg(QStringList args) {
    args.prepend("-y");
    args.prepend("error");
    args.prepend("-loglevel");
    return QProcess::execute("ffmpeg", args) == 0;
}

// ffmpeg's input arguments for four quadrants of the colours (ffmpeg's colour names or 0xRRGGBB:
// top-left, top-right, bottom-left, bottom-right) at width x height (quadrants of half the
// size, the odd line or column going to the right and bottom ones), `seconds` long at 10 frames
// a second; `then` filters the picture further.
inline QStringList QuadrantsInput(int width, int height, const QStringList& colours,
                                  double seconds = 0.3, const QString& then = QString()) {
    const int qw = (width + 1) / 2, qh = (height + 1) / 2;
    const QString quad = QString(":s=%1x%2:r=10:d=%3").arg(qw).arg(qh).arg(seconds);
    QString graph;
    for (int i = 0; i < 4; ++i)
        graph += QString("color=c=%1%2[q%3];").arg(colours[i], quad).arg(i);
    graph += QString("[q0][q1]hstack[t];[q2][q3]hstack[b];[t][b]vstack,crop=%1:%2:0:0%3[out]")
                 .arg(width)
                 .arg(height)
                 .arg(then.isEmpty() ? QString() : "," + then);
    return {"-filter_complex", graph, "-map", "[out]"};
}

// The pattern (red, green, blue, white); `flipped` swaps the colours corner for corner (white
// top-left).
inline QStringList PatternInput(int width, int height, double seconds = 0.3, bool flipped = false,
                                const QString& then = QString()) {
    const QStringList colours = flipped ? QStringList{"white", "blue", "0x00FF00", "red"}
                                        : QStringList{"red", "0x00FF00", "blue", "white"};
    return QuadrantsInput(width, height, colours, seconds, then);
}

// The pattern encoded with the arguments into name in the folder; empty where ffmpeg could not.
inline QString MakePattern(const QTemporaryDir& dir, const QString& name, int width, int height,
                           const QStringList& encode, double seconds = 0.3,
                           const QString& then = QString()) {
    const QString path = QDir(dir.path()).filePath(name);
    return RunFfmpeg(PatternInput(width, height, seconds, false, then) + encode + QStringList{path})
               ? path
               : QString();
}

// A JPEG of the pattern written by Qt (grey: four grey levels in a one-channel JPEG;
// otherwise progressive), wrapped as `seconds` of MJPEG in an AVI as it was written.
inline QString MakeJpegPattern(const QTemporaryDir& dir, const QString& name, bool grey,
                               const std::uint8_t levels[4]) {
    const QString jpeg = QDir(dir.path()).filePath(name + ".jpg");
    QImage picture(32, 32, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    const std::uint32_t colours[4] = {RED, GREEN, BLUE, WHITE};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int quadrant = (y >= 16 ? 2 : 0) + (x >= 16 ? 1 : 0);
            if (grey)
                picture.scanLine(y)[x] = levels[quadrant];
            else
                picture.setPixel(x, y, 0xFF000000u | colours[quadrant]);
        }
    QImageWriter writer(jpeg, "jpeg");
    writer.setQuality(100);
    writer.setProgressiveScanWrite(!grey);
    if (!writer.write(picture))
        return QString();
    const QString path = QDir(dir.path()).filePath(name + ".avi");
    return RunFfmpeg(
               {"-loop", "1", "-framerate", "10", "-t", "0.3", "-i", jpeg, "-c:v", "copy", path})
               ? path
               : QString();
}

// A copy of an MP4 whose track asks to be shown turned `clockwise` degrees (90, 180, 270), as
// a phone writes it: the display matrix of the track header.
inline QString TurnMp4(const QString& mp4, int clockwise) {
    QFile in(mp4);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = in.readAll();
    const qsizetype at = bytes.indexOf("tkhd");
    if (at < 0 || at + 4 + 40 + 36 > bytes.size())
        return QString();
    constexpr std::int32_t ONE = 0x10000;
    std::int32_t matrix[9] = {ONE, 0, 0, 0, ONE, 0, 0, 0, 0x40000000};
    if (clockwise == 90)
        matrix[0] = 0, matrix[1] = ONE, matrix[3] = -ONE, matrix[4] = 0;
    else if (clockwise == 180)
        matrix[0] = -ONE, matrix[4] = -ONE;
    else if (clockwise == 270)
        matrix[0] = 0, matrix[1] = -ONE, matrix[3] = ONE, matrix[4] = 0;
    // Version 0 track header: the matrix follows 40 bytes of flags, times, ids and volume.
    char* out = bytes.data() + at + 4 + 40;
    for (const std::int32_t value : matrix) {
        const auto v = static_cast<std::uint32_t>(value);
        const char big[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                             static_cast<char>(v >> 8), static_cast<char>(v)};
        std::memcpy(out, big, 4);
        out += 4;
    }
    const QString path = mp4.left(mp4.size() - 4) + QString("-turned%1.mp4").arg(clockwise);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// A copy of the file with only its first `size` bytes.
inline QString CutFile(const QString& path, qsizetype size, const QString& name) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = in.read(size);
    const QString cut = QFileInfo(path).dir().filePath(name);
    QFile out(cut);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return QString();
    return cut;
}

} // namespace testvideo
