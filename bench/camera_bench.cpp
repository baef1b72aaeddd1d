// One camera frame through the live room: a 1280 x 720 MJPG frame decoded, turned a quarter turn,
// shrunk to the camera area and encoded as JPEG (the capture thread's work), then decoded onto
// the canvas as the camera sprite's picture (the UI thread's work). Beside it, libjpeg-turbo's own
// decode and encode of the same frame: what the machine does at the least for one frame.
//
// Run on one core, offscreen:
//   QT_QPA_PLATFORM=offscreen taskset -c 2 ./camera_bench --benchmark_repetitions=5

#include "liveroom/camera_frame.h"
#include "platform/forms/win_form.h"
#include "platform/media/animation_canvas.h"

#include <QApplication>

#include "bench/bench_support.h"
#include "room_form.h"

#include <benchmark/benchmark.h>

// jpeglib.h needs FILE declared before it.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using CBytes = std::vector<std::uint8_t>;

constexpr int FRAME_WIDTH = 1280;
constexpr int FRAME_HEIGHT = 720;

struct CJpegBuffer {
    unsigned char* data = nullptr;
    unsigned long size = 0;
    ~CJpegBuffer() { std::free(data); }
};

CBytes Encode(const std::vector<std::uint8_t>& rgb, int width, int height, int quality,
              bool subsample422) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    CJpegBuffer out;
    jpeg_mem_dest(&cinfo, &out.data, &out.size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (subsample422) {
        cinfo.comp_info[0].h_samp_factor = 2;
        cinfo.comp_info[0].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[cinfo.next_scanline * width * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return CBytes(out.data, out.data + out.size);
}

std::vector<std::uint8_t> Decode(const CBytes& jpeg, int& width, int& height) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), jpeg.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    width = static_cast<int>(cinfo.output_width);
    height = static_cast<int>(cinfo.output_height);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &rgb[cinfo.output_scanline * width * 3];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return rgb;
}

// What a webcam sends in MJPG mode: 4:2:2 chroma, a picture with soft shapes and fine detail,
// so the decoder has the work of a real scene rather than flat colour.
const CBytes& MjpgFrame() {
    static const CBytes frame = [] {
        std::vector<std::uint8_t> rgb(FRAME_WIDTH * FRAME_HEIGHT * 3);
        for (int y = 0; y < FRAME_HEIGHT; ++y) {
            for (int x = 0; x < FRAME_WIDTH; ++x) {
                std::uint8_t* p = &rgb[(y * FRAME_WIDTH + x) * 3];
                const double face = std::hypot(x - 640.0, (y - 330.0) * 1.3);
                const double grain = ((x * 7919 + y * 104729) % 23) - 11;
                p[0] = static_cast<std::uint8_t>(std::clamp((face < 220 ? 210.0 : 60.0 + x / 12.0) +
                                                                grain + 8 * std::sin(y / 5.0),
                                                            0.0, 255.0));
                p[1] = static_cast<std::uint8_t>(
                    std::clamp((face < 220 ? 160.0 : 90.0 + y / 9.0) + grain, 0.0, 255.0));
                p[2] = static_cast<std::uint8_t>(std::clamp(
                    (face < 220 ? 130.0 : 140.0) + grain + 10 * std::cos(x / 7.0), 0.0, 255.0));
            }
        }
        return Encode(rgb, FRAME_WIDTH, FRAME_HEIGHT, 85, true);
    }();
    return frame;
}

// range(0): 1 for the camera over the whole room (450 x 800), 0 for its lower half (450 x 400).
void BM_CameraFrameToCanvas(benchmark::State& state) {
    const bool wholeRoom = state.range(0) == 1;
    const int areaHeight = wholeRoom ? 800 : 400;
    CRoomForm form;
    form.Open();
    form.Hide();
    CAnimationCanvas canvas;
    canvas.Create(form, 0, 0, 450, 800);
    CSpriteSpec spec;
    spec.SetLayer(1);
    const int sprite = canvas.AddSprite(spec, 0, wholeRoom ? 0 : 400, 0, "vid");

    const CBytes& frame = MjpgFrame();
    CRasterImage image;
    CBytes jpeg;
    for (auto _ : state) {
        if (!ConvertCameraFrame(frame.data(), frame.size(), 450, areaHeight, true, image, jpeg)) {
            state.SkipWithError("frame dropped");
            break;
        }
        canvas.SetSpritePicture(sprite, jpeg);
    }
    const std::optional<CSpriteRecord> record = canvas.FindSprite(sprite);
    if (!record || record->naturalWidth != 450 || record->naturalHeight != areaHeight)
        state.SkipWithError("the camera sprite has the wrong size");
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CameraFrameToCanvas)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The yardstick: libjpeg-turbo decodes the same frame and encodes it again at full size.
void BM_LibjpegTurboDecodeEncode(benchmark::State& state) {
    const CBytes& frame = MjpgFrame();
    for (auto _ : state) {
        int width = 0, height = 0;
        const std::vector<std::uint8_t> rgb = Decode(frame, width, height);
        const CBytes jpeg = Encode(rgb, width, height, CRasterImage::QUALITY_JPEG_DEFAULT, false);
        benchmark::DoNotOptimize(jpeg.data());
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LibjpegTurboDecodeEncode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInApplication(argc, argv);
}
