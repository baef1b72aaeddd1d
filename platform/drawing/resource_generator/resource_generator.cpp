// Draws the program's built-in pictures and icons into a folder, from which the build compiles
// them in as Qt resources. Run with QT_QPA_PLATFORM=offscreen; every picture is the same on
// every run (fixed seeds), so builds are reproducible.

#include "gif_writer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>

namespace {

constexpr double PI = 3.14159265358979323846;
const char* const FONT_SONG = "AR PL UMing CN";

// Our own small generator so the pictures do not depend on the library's random sequence.
class CSeededRandom {
public:
    // A linear congruential step modulo 2^32, done by unsigned wrap-around. Bits 8..31 give 24
    // bits scaled into [0, 1), so Next never returns 1. The order of calls fixes every picture:
    // one extra draw shifts every value that follows it.
    explicit CSeededRandom(unsigned seed) : m_state(seed) {}
    double Next() {
        m_state = m_state * 1103515245u + 12345u;
        return static_cast<double>((m_state >> 8) & 0xFFFFFF) / 16777216.0;
    }
    double Between(double low, double high) { return low + (high - low) * Next(); }

private:
    unsigned m_state;
};

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    // Creates the parent folders first, so nothing has to exist beforehand. Returns false when the
    // file cannot be opened or when fewer bytes are written than given.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

bool WriteImage(const QString& path, const QImage& image, const char* format, int quality = -1) {
    // Encodes in memory first, so a failed encode leaves no truncated file behind. A quality of -1
    // keeps the format's default.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality))
        return false;
    return WriteBytes(path, bytes);
}

// A picture stored as it is held in memory: an 8-byte header (width and height, 32-bit
// little-endian) and the rows of 32-bit pixels, opaque or premultiplied. The program shows it
// without decoding a file on every start.
bool WritePixels(const QString& path, QImage image, QImage::Format format) {
    // A picture that failed to load arrives null and fails here, which main counts as a failed
    // write.
    if (image.isNull())
        return false;
    image.convertTo(format);
    QByteArray bytes;
    // The header is the width, then the height, each four bytes low first, which is how
    // ReadStoredPixels reads them back.
    for (const quint32 side : {quint32(image.width()), quint32(image.height())})
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(static_cast<char>((side >> shift) & 0xFF));
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4);
    return WriteBytes(path, bytes);
}

QImage NewImage(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Fades from the colour at the centre to the same colour at zero alpha on the rim. It leaves the
// painter with no pen and the gradient brush, and later drawing with the same painter inherits
// both.
void SoftCircle(QPainter& p, QPointF centre, double radius, QColor colour) {
    QRadialGradient g(centre, radius);
    g.setColorAt(0.0, colour);
    QColor edge = colour;
    edge.setAlpha(0);
    g.setColorAt(1.0, edge);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
}

// 501: a streaming-room backdrop: deep violet to warm rose, stage lights and soft bokeh.
QImage DrawBackground() {
    // The format is opaque and the gradient covers every pixel, so no clearing fill is needed.
    QImage image(450, 800, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 800);
    sky.setColorAt(0.0, QColor(24, 16, 64));
    sky.setColorAt(0.45, QColor(88, 36, 120));
    sky.setColorAt(0.8, QColor(186, 70, 120));
    sky.setColorAt(1.0, QColor(240, 150, 110));
    p.fillRect(image.rect(), sky);

    // Stage light beams from the top corners.
    for (int side = 0; side < 2; ++side) {
        // Each beam starts just above the top and ends below the bottom, so its ends never show.
        // The tips fan inward: 160, 230 and 300 on the left, 290, 220 and 150 on the right.
        const double x0 = side == 0 ? 40 : 410;
        for (int i = 0; i < 3; ++i) {
            QPainterPath beam;
            const double spread = 60 + 40 * i;
            const double tip = side == 0 ? x0 + 120 + 70 * i : x0 - 120 - 70 * i;
            beam.moveTo(x0, -10);
            beam.lineTo(tip - spread, 820);
            beam.lineTo(tip + spread, 820);
            beam.closeSubpath();
            QLinearGradient light(x0, 0, tip, 800);
            light.setColorAt(0.0, QColor(255, 230, 255, 70));
            light.setColorAt(1.0, QColor(255, 230, 255, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(light);
            p.drawPath(beam);
        }
    }

    // Bokeh: soft discs of light in several hues.
    CSeededRandom random(501);
    const QColor hues[] = {QColor(255, 190, 240), QColor(180, 200, 255), QColor(255, 220, 170),
                           QColor(200, 160, 255)};
    for (int i = 0; i < 38; ++i) {
        // Each disc takes four draws in this order: x, y, radius, alpha. A centre may lie up to 20
        // pixels outside the image, so the edges cut some discs.
        const QPointF centre(random.Between(-20, 470), random.Between(-20, 820));
        const double radius = random.Between(10, 46);
        QColor colour = hues[i % 4];
        colour.setAlpha(static_cast<int>(random.Between(40, 110)));
        SoftCircle(p, centre, radius, colour);
    }

    // A glowing floor line and a soft vignette keep the eye on the middle.
    SoftCircle(p, QPointF(225, 820), 330, QColor(255, 200, 170, 90));
    QRadialGradient vignette(QPointF(225, 400), 560);
    vignette.setColorAt(0.6, QColor(0, 0, 0, 0));
    vignette.setColorAt(1.0, QColor(0, 0, 0, 120));
    // The rectangle is drawn with the no-pen that SoftCircle left behind, so it gets no outline.
    p.setBrush(vignette);
    p.drawRect(image.rect());
    return image;
}

// 502: the nine-grid filler for cells without a prize: a card saying 谢谢参与.
QImage DrawNineGridFiller() {
    QImage image = NewImage(390, 390);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient card(0, 0, 390, 390);
    card.setColorAt(0.0, QColor(255, 236, 200));
    card.setColorAt(1.0, QColor(250, 196, 150));
    p.setPen(QPen(QColor(214, 120, 70), 10));
    p.setBrush(card);
    // The card is inset by 8, so the 10-pixel pen stays inside the image and the corners stay
    // transparent.
    p.drawRoundedRect(QRectF(8, 8, 374, 374), 40, 40);
    p.setPen(QPen(QColor(214, 120, 70, 120), 3, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(28, 28, 334, 334), 28, 28);
    QFont font(QString::fromUtf8(FONT_SONG));
    font.setPixelSize(72);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(190, 60, 40));
    p.drawText(QRectF(0, 60, 390, 130), Qt::AlignCenter, QString::fromUtf8("谢谢"));
    p.drawText(QRectF(0, 190, 390, 130), Qt::AlignCenter, QString::fromUtf8("参与"));
    return image;
}

// 503: fireworks over a transparent sky, bursts in turn, looping.
QByteArray DrawFireworks() {
    constexpr int SIZE = 450;
    constexpr int FRAMES = 20;
    struct CBurst {
        QPointF centre;
        QColor colour;
        int start;
    };
    const CBurst bursts[] = {{{130, 140}, QColor(255, 90, 80), 0},
                             {{320, 110}, QColor(255, 220, 90), 5},
                             {{225, 260}, QColor(120, 200, 255), 10},
                             {{100, 330}, QColor(200, 120, 255), 14},
                             {{350, 300}, QColor(120, 255, 160), 3}};
    CGifWriter writer(SIZE, SIZE);
    for (int f = 0; f < FRAMES; ++f) {
        QImage frame = NewImage(SIZE, SIZE);
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (const CBurst& burst : bursts) {
            // Counts the frames since this burst started, wrapping so the loop is seamless: start
            // 14 at frame 2 gives (2 - 14 + 20) % 20 = 8. Only ages 0..11 are drawn, so each burst
            // shows in 12 of the 20 frames.
            const int age = (f - burst.start + FRAMES) % FRAMES;
            if (age > 11)
                continue;
            const double t = age / 11.0;
            // The burst spreads fast and then slows, growing from 20 to 130 pixels. Over the same
            // time its sparks shrink from 7.5 to 1.5 and sag by up to 40 pixels.
            const double radius = 20 + 110 * std::sqrt(t);
            const double dot = 6.0 * (1.0 - t) + 1.5;
            for (int i = 0; i < 28; ++i) {
                const double angle = 2 * PI * i / 28;
                const QPointF at(burst.centre.x() + radius * std::cos(angle),
                                 burst.centre.y() + radius * std::sin(angle) + 40 * t * t);
                // Every other spark is drawn 60% lighter.
                p.setBrush(burst.colour.lighter(100 + 60 * (i % 2)));
                p.drawEllipse(at, dot, dot);
                // A short trail towards the centre.
                const QPointF trail(burst.centre.x() + radius * 0.8 * std::cos(angle),
                                    burst.centre.y() + radius * 0.8 * std::sin(angle) + 30 * t * t);
                p.setBrush(burst.colour);
                p.drawEllipse(trail, dot * 0.5, dot * 0.5);
            }
            // A flash marks the centre for the first three frames, with radius 12, then 9, then 6.
            if (age < 3) {
                p.setBrush(QColor(255, 255, 230));
                p.drawEllipse(burst.centre, 12.0 - 3 * age, 12.0 - 3 * age);
            }
        }
        // The painter must end before the writer reads the frame. Pixels below half alpha, soft
        // edges included, become transparent in the GIF.
        p.end();
        writer.AddFrame(frame, 90);
    }
    return writer.Finish();
}

// 504: a loudspeaker with sound waves (the emoticon editor's sound picture).
QImage DrawSoundPicture() {
    QImage image = NewImage(96, 96);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 70, 90));
    QPainterPath speaker;
    speaker.moveTo(14, 36);
    speaker.lineTo(32, 36);
    speaker.lineTo(54, 16);
    speaker.lineTo(54, 80);
    speaker.lineTo(32, 60);
    speaker.lineTo(14, 60);
    speaker.closeSubpath();
    p.drawPath(speaker);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(40, 140, 230), 5, Qt::SolidLine, Qt::RoundCap));
        const double r = 12 + 11 * i;
        // Qt arc angles are in sixteenths of a degree. Each arc spans -45 to +45 degrees around
        // (54, 48), the middle of the speaker's mouth, at radii 12, 23 and 34.
        p.drawArc(QRectF(54 - r, 48 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
    }
    return image;
}

// 505: the default magic-sensing rule picture.
QImage DrawMagicRule() {
    QImage image = NewImage(430, 360);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient board(0, 0, 0, 360);
    // An alpha of 230 lets a little of what lies behind the board show through.
    board.setColorAt(0.0, QColor(70, 30, 130, 230));
    board.setColorAt(1.0, QColor(30, 20, 80, 230));
    p.setPen(QPen(QColor(255, 210, 120), 4));
    p.setBrush(board);
    p.drawRoundedRect(QRectF(4, 4, 422, 352), 26, 26);
    // Each sparkle takes three draws in this order: x, y, radius.
    CSeededRandom random(505);
    for (int i = 0; i < 24; ++i)
        SoftCircle(p, QPointF(random.Between(10, 420), random.Between(10, 350)),
                   random.Between(3, 9), QColor(255, 240, 200, 180));
    QFont title(QString::fromUtf8(FONT_SONG));
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(255, 220, 120));
    p.drawText(QRectF(0, 22, 430, 60), Qt::AlignCenter, QString::fromUtf8("神奇感应 游戏规则"));
    QFont body(QString::fromUtf8(FONT_SONG));
    body.setPixelSize(22);
    p.setFont(body);
    p.setPen(QColor(250, 245, 255));
    const char* const lines[] = {"1. 主播出题，观众在评论区作答", "2. 主播感应后公布答案",
                                 "3. 答对的观众获得好运奖励", "4. 文明互动，祝大家好运！"};
    // The rule lines sit at y 110, 166, 222 and 278.
    for (int i = 0; i < 4; ++i)
        p.drawText(QRectF(34, 110 + 56 * i, 380, 40), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8(lines[i]));
    return image;
}

// 506: a refresh symbol: two blue curved arrows forming a circle, on transparency.
QImage DrawRefresh() {
    QImage image = NewImage(128, 128);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(30, 120, 220);
    const QRectF ring(24, 24, 80, 80);
    for (int half = 0; half < 2; ++half) {
        // Two 130-degree arcs starting at 30 and 210 degrees leave two 50-degree gaps. The first
        // arc ends at 160 degrees, where its head goes.
        const double start = 30 + 180 * half;
        // Flat caps end the stroke squarely under the base of the arrow head.
        p.setPen(QPen(blue, 12, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(ring, static_cast<int>(start * 16), 130 * 16);
        // Arrow head at the end of the arc, pointing along it.
        const double end = (start + 130) * PI / 180;
        // Qt's angles run counter-clockwise while y points down, hence the minus on the sine. The
        // ring's centre is 64 and its radius is 40.
        const QPointF tip(64 + 40 * std::cos(end), 64 - 40 * std::sin(end));
        // These are the unit tangent in the arc's direction of travel and the unit outward normal.
        // The head reaches 16 past the arc's end and is 28 wide across it.
        const QPointF along(-std::sin(end), -std::cos(end));
        const QPointF out(std::cos(end), -std::sin(end));
        QPainterPath head;
        head.moveTo(tip + along * 16);
        head.lineTo(tip + out * 14);
        head.lineTo(tip - out * 14);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        p.drawPath(head);
    }
    return image;
}

// Icon 500: the program's own icon: a plum tile with a play mark and broadcast arcs.
QImage DrawProgramIcon(int size) {
    QImage image = NewImage(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 64-unit grid scaled to the size: 16 gives a scale of 0.25, and 256 a scale of 4.
    p.scale(size / 64.0, size / 64.0);
    QLinearGradient tile(0, 0, 64, 64);
    tile.setColorAt(0.0, QColor(150, 60, 170));
    tile.setColorAt(1.0, QColor(220, 70, 110));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 14, 14);
    QPainterPath play;
    play.moveTo(22, 18);
    play.lineTo(46, 32);
    play.lineTo(22, 46);
    play.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(play);
    p.setPen(QPen(QColor(255, 255, 255, 200), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(40, 8, 16, 16), 0, 90 * 16);
    return image;
}

// Icon 100: the default form icon: a small window.
QImage DrawDefaultIcon(int size) {
    QImage image = NewImage(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    p.setPen(QPen(QColor(40, 80, 150), 3));
    p.setBrush(QColor(235, 242, 252));
    p.drawRoundedRect(QRectF(6, 10, 52, 44), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 120, 210));
    // Inset 1.5 from the outline, half the 3-unit pen, so the bar meets the frame's inner edge.
    p.drawRect(QRectF(7.5, 11.5, 49, 10));
    return image;
}

} // namespace

int main(int argc, char** argv) {
    // Fonts and text drawing need a QGuiApplication, so it is made before any picture is drawn.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // Each result is and-ed in, so one failure does not stop the remaining files from being
    // written.
    bool ok = true;
    ok &= WriteImage(out + "/rc/501", DrawBackground(), "JPG", 90);
    // What the JPEG decodes to, not what was drawn: the file's own picture.
    ok &= WritePixels(out + "/pixels/501", QImage(out + "/rc/501", "JPG"), QImage::Format_RGB32);
    ok &= WriteImage(out + "/rc/502", DrawNineGridFiller(), "PNG");
    ok &= WriteBytes(out + "/rc/503", DrawFireworks());
    ok &= WriteImage(out + "/rc/504", DrawSoundPicture(), "PNG");
    ok &= WriteImage(out + "/rc/505", DrawMagicRule(), "PNG");
    ok &= WriteImage(out + "/rc/506", DrawRefresh(), "PNG");
    // Five sizes for each of two ids make ten PNGs. Each PNG is followed by its pixel copy, named
    // like the PNG without ".png", which LoadResourceIcon finds by chopping off the extension.
    for (int size : {16, 24, 32, 48, 256}) {
        for (const int id : {500, 100}) {
            const QString png = out + QString("/icon/%1/%2.png").arg(id).arg(size);
            ok &= WriteImage(png, id == 500 ? DrawProgramIcon(size) : DrawDefaultIcon(size), "PNG");
            ok &= WritePixels(out + QString("/pixels/icon/%1/%2").arg(id).arg(size),
                              QImage(png, "PNG"), QImage::Format_ARGB32_Premultiplied);
        }
    }
    // The exit code is 1 for a failed write and 2 for a missing folder argument.
    if (!ok) {
        std::fprintf(stderr, "could not write the built-in pictures to %s\n", argv[1]);
        return 1;
    }
    return 0;
}
