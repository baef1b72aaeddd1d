#include "platform/media/decode_scale.h"

#include "red_video.h"

#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

TEST(DecodeScaleTest, HalvesDownToTheSmallestPictureOfFullHdArea) {
    struct CCase {
        int width;
        int height;
        int maxHalvings;
        int halvings;
    };
    const CCase cases[] = {
        {7680, 4320, 3, 2},   // 8K: decoded at 1920 x 1080
        {3840, 2160, 3, 1},   // 4K: 1920 x 1080
        {2160, 3840, 3, 1},   // upright 4K counts by area
        {3838, 2158, 3, 0},   // just under: half would be less than full HD
        {1920, 1080, 3, 0},   // full HD and smaller stay whole
        {640, 480, 3, 0},     //
        {16000, 16000, 3, 3}, // no more than the decoder can: 2000 x 2000
        {7680, 4320, 1, 1},   //
        {7680, 4320, 0, 0},   // a decoder that cannot scale
        {0, 0, 3, 0},         // size not known when the decoder opens
        {-7680, 4320, 3, 0},  //
    };
    for (const CCase& c : cases)
        EXPECT_EQ(ChooseDecodeHalvings(c.width, c.height, c.maxHalvings), c.halvings)
            << c.width << "x" << c.height << " up to " << c.maxHalvings;
}

// Opened the way Qt Multimedia opens its decoders: the hook is the program's own avcodec_open2.
TEST(DecodeScaleTest, OnlyDecodersOfStandAlonePicturesAreAskedToScale) {
    EnableDecodeScaling();
    struct CCase {
        AVCodecID codec;
        int width;
        int height;
        int presetLowres;
        int lowres;
    };
    const CCase cases[] = {
        {AV_CODEC_ID_MJPEG, 7680, 4320, 0, 2}, {AV_CODEC_ID_MJPEG, 1280, 720, 0, 0},
        {AV_CODEC_ID_MJPEG, 7680, 4320, 1, 1}, // what the opener asked for is kept
        {AV_CODEC_ID_H264, 7680, 4320, 0, 0},  // predicted pictures would drift
        {AV_CODEC_ID_MPEG4, 7680, 4320, 0, 0}, // can scale, but predicts
    };
    for (const CCase& c : cases) {
        const AVCodec* codec = avcodec_find_decoder(c.codec);
        if (codec == nullptr)
            continue; // not in this build of the library
        AVCodecContext* context = avcodec_alloc_context3(codec);
        ASSERT_NE(context, nullptr);
        context->width = c.width;
        context->height = c.height;
        context->lowres = c.presetLowres;
        EXPECT_EQ(avcodec_open2(context, codec, nullptr), 0) << avcodec_get_name(c.codec);
        EXPECT_EQ(context->lowres, c.lowres) << avcodec_get_name(c.codec) << " " << c.width;
        avcodec_free_context(&context);
    }
}

// The real step: Qt Multimedia's own engine, in this process, plays a 4K MJPEG and hands over
// full-HD frames of the right colour. The wait is bounded, not timed.
TEST(DecodeScaleTest, QtMultimediaDecodesA4kMjpegAtFullHd) {
    QTemporaryDir dir;
    const QString video = MakeRedVideo(dir, "3840x2160", CRedVideoCodec::MJPEG);
    if (video.isEmpty())
        GTEST_SKIP() << "ffmpeg could not make a video";
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    EnableDecodeScaling();

    struct CSeen {
        std::mutex lock;
        QVideoFrame frame;
    };
    auto seen = std::make_shared<CSeen>();
    QVideoSink sink;
    QObject::connect(
        &sink, &QVideoSink::videoFrameChanged, &sink,
        [seen](const QVideoFrame& frame) {
            std::lock_guard guard(seen->lock);
            if (frame.isValid() && !seen->frame.isValid())
                seen->frame = frame;
        },
        Qt::DirectConnection);
    QMediaPlayer engine;
    engine.setVideoSink(&sink);
    engine.setSource(QUrl::fromLocalFile(video));
    engine.play();
    auto firstFrame = [&] {
        std::lock_guard guard(seen->lock);
        return seen->frame;
    };
    QDeadlineTimer deadline(10000);
    while (!firstFrame().isValid() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    engine.stop();

    const QVideoFrame frame = firstFrame();
    ASSERT_TRUE(frame.isValid()) << "no frame came";
    EXPECT_EQ(frame.width(), 1920);
    EXPECT_EQ(frame.height(), 1080);
    const QColor centre = frame.toImage().pixelColor(frame.width() / 2, frame.height() / 2);
    EXPECT_GT(centre.red(), 0xC0);
    EXPECT_LT(centre.green(), 0x40);
    EXPECT_LT(centre.blue(), 0x40);
}

} // namespace
