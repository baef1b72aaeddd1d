#include "platform/media/engine/hdr_to_sdr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using CSignal = std::array<std::uint16_t, 3>;
using CColour = std::array<int, 3>;

// How far a channel may lie from the reference conversion, in 8-bit levels.
constexpr int LEVEL_TOLERANCE = 4;

CColour Unpack(std::uint32_t pixel) {
    return {static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF),
            static_cast<int>(pixel & 0xFF)};
}

CColour ConvertOne(const CHdrToSdr& converter, const CSignal& signal) {
    std::uint32_t pixel = 0;
    converter.Convert(signal.data(), 3, &pixel, 1, 1, 1);
    return Unpack(pixel);
}

std::string Show(const CColour& c) {
    return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) +
           ")";
}

// SMPTE ST 2084's inverse EOTF: cd/m2 to the 16-bit signal.
std::uint16_t PqSignal(double nits) {
    constexpr double M1 = 2610.0 / 16384.0;
    constexpr double M2 = 2523.0 / 4096.0 * 128.0;
    constexpr double C1 = 3424.0 / 4096.0;
    constexpr double C2 = 2413.0 / 4096.0 * 32.0;
    constexpr double C3 = 2392.0 / 4096.0 * 32.0;
    const double y = std::pow(nits / 10000.0, M1);
    return static_cast<std::uint16_t>(
        std::lround(65535.0 * std::pow((C1 + C2 * y) / (1.0 + C3 * y), M2)));
}

// The expected pixels were measured with FFmpeg 5.1's zscale (zimg 3.0.4) from a 1-pixel-high
// rgb48le frame holding the signals, tagged BT.2020 and HLG or PQ at full range:
//   ffmpeg -f rawvideo -pix_fmt rgb48le -s Nx1 -i in.raw -vf "setparams=color_primaries=bt2020:
//     color_trc=arib-std-b67|smpte2084:colorspace=bt2020nc:range=pc,zscale=transfer=linear:
//     npl=203,format=gbrpf32le,zscale=primaries=bt709,zscale=transfer=bt709:matrix=bt709:
//     range=full,format=gbrp,format=rgb24" -f rawvideo out.raw
// (format=gbrp makes zscale round to 8 bits itself; without it the float-to-rgb24 step rounds
// some values one level up, as in the bars' white of 192). The bars, the skin and the mid-tone
// are SDR BT.709 colours made HDR by the inverse zscale chain (from transfer=bt709 through
// primaries=bt2020 to the HDR transfer at npl=203), as phone footage of a lit scene carries them:
// 75 % bars, whose white lies below reference white, keep their SDR values.
TEST(HdrToSdr, ShowsWhatLiesUpToReferenceWhiteAsZscaleDoes) {
    struct CCase {
        const char* name;
        CHdrTransfer transfer;
        CSignal signal;
        CColour expected;
    };
    const CCase cases[] = {
        {"hlg black", CHdrTransfer::HLG, {0, 0, 0}, {0, 0, 0}},
        {"hlg grey 10 %", CHdrTransfer::HLG, {6554, 6554, 6554}, {29, 29, 29}},
        {"hlg grey 25 %", CHdrTransfer::HLG, {16384, 16384, 16384}, {72, 72, 72}},
        {"hlg grey 50 %", CHdrTransfer::HLG, {32768, 32768, 32768}, {143, 143, 143}},
        {"hlg grey 65 %", CHdrTransfer::HLG, {42598, 42598, 42598}, {199, 199, 199}},
        {"hlg reference white (75 %)", CHdrTransfer::HLG, {49151, 49151, 49151}, {255, 255, 255}},
        {"hlg bars white", CHdrTransfer::HLG, {41430, 41430, 41430}, {191, 191, 191}},
        {"hlg bars yellow", CHdrTransfer::HLG, {40911, 41298, 17066}, {191, 191, 2}},
        {"hlg bars cyan", CHdrTransfer::HLG, {28992, 40595, 41241}, {0, 191, 191}},
        {"hlg bars green", CHdrTransfer::HLG, {27539, 40446, 15891}, {4, 191, 1}},
        {"hlg bars magenta", CHdrTransfer::HLG, {36615, 15312, 40352}, {191, 2, 191}},
        {"hlg bars red", CHdrTransfer::HLG, {35766, 14371, 7891}, {191, 3, 2}},
        {"hlg bars blue", CHdrTransfer::HLG, {11829, 6773, 40135}, {3, 1, 191}},
        {"hlg skin", CHdrTransfer::HLG, {43491, 39109, 33238}, {224, 172, 140}},
        {"hlg brown mid-tone", CHdrTransfer::HLG, {26722, 22546, 15901}, {128, 96, 64}},
        {"hlg BT.2020 green outside BT.709", CHdrTransfer::HLG, {0, 32768, 0}, {0, 151, 0}},
        {"pq black", CHdrTransfer::PQ, {0, 0, 0}, {0, 0, 0}},
        {"pq grey 10 %", CHdrTransfer::PQ, {6554, 6554, 6554}, {17, 17, 17}},
        {"pq grey 25 %", CHdrTransfer::PQ, {16384, 16384, 16384}, {55, 55, 55}},
        {"pq grey 40 %", CHdrTransfer::PQ, {26214, 26214, 26214}, {119, 119, 119}},
        {"pq grey 50 %", CHdrTransfer::PQ, {32768, 32768, 32768}, {184, 184, 184}},
        {"pq reference white (203 cd/m2)",
         CHdrTransfer::PQ,
         {38055, 38055, 38055},
         {255, 255, 255}},
        {"pq bars white", CHdrTransfer::PQ, {33392, 33392, 33392}, {191, 191, 191}},
        {"pq bars yellow", CHdrTransfer::PQ, {33101, 33317, 19939}, {191, 191, 0}},
        {"pq bars cyan", CHdrTransfer::PQ, {27134, 32922, 33284}, {0, 191, 191}},
        {"pq bars green", CHdrTransfer::PQ, {26388, 32841, 19061}, {0, 191, 2}},
        {"pq bars magenta", CHdrTransfer::PQ, {30799, 18607, 32787}, {191, 0, 191}},
        {"pq bars red", CHdrTransfer::PQ, {30374, 17853, 11629}, {191, 0, 0}},
        {"pq bars blue", CHdrTransfer::PQ, {15651, 10310, 32669}, {0, 1, 191}},
        {"pq skin", CHdrTransfer::PQ, {34579, 32108, 29158}, {224, 172, 140}},
        {"pq brown mid-tone", CHdrTransfer::PQ, {25958, 23582, 19065}, {128, 96, 64}},
        {"pq BT.2020 green outside BT.709", CHdrTransfer::PQ, {0, 32768, 0}, {0, 193, 0}},
    };
    const CHdrToSdr hlg(CHdrTransfer::HLG);
    const CHdrToSdr pq(CHdrTransfer::PQ);
    for (const CCase& c : cases) {
        const CColour shown = ConvertOne(c.transfer == CHdrTransfer::HLG ? hlg : pq, c.signal);
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_LE(std::abs(shown[channel] - c.expected[channel]), LEVEL_TOLERANCE)
                << c.name << ": shown " << Show(shown) << ", zscale " << Show(c.expected);
        }
    }
}

// zscale clips everything above reference white to 255. Here a grey ramp from reference white to
// the source's peak climbs through the last levels without falling back and reaches full white
// only near the peak: a stop above reference white, and a light well under the peak, still show
// below full white.
TEST(HdrToSdr, HighlightsRollOffToFullWhiteAtThePeak) {
    struct CCase {
        const char* name;
        CHdrTransfer transfer;
        std::uint16_t referenceWhite;
        std::uint16_t stopAbove; // twice reference white's light, 406 cd/m2
        std::uint16_t underPeak; // HLG: 500 cd/m2, a stop under its peak; PQ: 2500, two stops
    };
    const CCase cases[] = {
        {"hlg", CHdrTransfer::HLG, 49151, 56408, 58541},
        {"pq", CHdrTransfer::PQ, PqSignal(203.0), PqSignal(406.0), PqSignal(2500.0)},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CHdrToSdr converter(c.transfer);
        std::vector<int> ramp;
        for (int signal = c.referenceWhite; signal <= 65535; signal += 16) {
            const auto s = static_cast<std::uint16_t>(signal);
            ramp.push_back(ConvertOne(converter, {s, s, s})[1]);
        }
        ramp.push_back(ConvertOne(converter, {65535, 65535, 65535})[1]);

        EXPECT_GE(ramp.front(), 255 - LEVEL_TOLERANCE);
        EXPECT_LT(ramp.front(), 255);
        EXPECT_EQ(ramp.back(), 255);
        EXPECT_TRUE(std::is_sorted(ramp.begin(), ramp.end()));
        const int stopAbove = ConvertOne(converter, {c.stopAbove, c.stopAbove, c.stopAbove})[1];
        EXPECT_GT(stopAbove, ramp.front());
        EXPECT_LT(stopAbove, 255);
        EXPECT_LT(ConvertOne(converter, {c.underPeak, c.underPeak, c.underPeak})[1], 255);
        // Every level between reference white's and full white is used on the way.
        EXPECT_EQ(std::set<int>(ramp.begin(), ramp.end()).size(),
                  static_cast<std::size_t>(256 - ramp.front()));
    }
}

// Bright lights over BT.2020 show with the same balance of channels as the same colours at an
// eighth of the light, which need no roll-off: one gain for all three, the brightest channel's.
// Clipping each channel on its own would show the orange yellow; a gain taken from another
// channel than the brightest would show the pale blue pink-white.
TEST(HdrToSdr, BrightColoursKeepTheirHue) {
    const CHdrToSdr converter(CHdrTransfer::PQ);
    struct CCase {
        const char* name;
        std::array<double, 3> nits; // red, green, blue
        int brightest;              // the channel
    };
    const CCase cases[] = {
        {"orange", {800.0, 320.0, 80.0}, 0},
        {"pale blue", {480.0, 640.0, 800.0}, 2},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CColour dim = ConvertOne(
            converter, {PqSignal(c.nits[0] / 8), PqSignal(c.nits[1] / 8), PqSignal(c.nits[2] / 8)});
        const CColour bright =
            ConvertOne(converter, {PqSignal(c.nits[0]), PqSignal(c.nits[1]), PqSignal(c.nits[2])});
        const int top = c.brightest;
        ASSERT_EQ(std::max_element(dim.begin(), dim.end()) - dim.begin(), top) << Show(dim);
        ASSERT_GT(dim[top], 0);
        EXPECT_GE(bright[top], 250) << Show(bright);
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(static_cast<double>(bright[channel]) / bright[top],
                        static_cast<double>(dim[channel]) / dim[top], 0.02)
                << "dim " << Show(dim) << ", bright " << Show(bright);
        }
    }
}

// Rows longer than any run the converter works in, with padding after each input and output row:
// every pixel shows as it shows alone, and nothing past a row's width is written.
TEST(HdrToSdr, ConvertsEveryPixelOfARowWhateverItsLengthAndStride) {
    constexpr int WIDTH = 150;
    constexpr int HEIGHT = 3;
    constexpr int RGB_STRIDE = WIDTH * 3 + 7;
    constexpr int OUT_STRIDE = WIDTH + 5;
    constexpr std::uint32_t PADDING = 0xDEADBEEF;
    std::vector<std::uint16_t> rgb(static_cast<std::size_t>(RGB_STRIDE) * HEIGHT, 0xFFFF);
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            std::uint16_t* p = &rgb[static_cast<std::size_t>(y * RGB_STRIDE + x * 3)];
            p[0] = static_cast<std::uint16_t>(x * 437);
            p[1] = static_cast<std::uint16_t>(65535 - x * 300 - y * 5000);
            p[2] = static_cast<std::uint16_t>((x * 997 + y * 13001) % 65536);
        }
    }
    for (const CHdrTransfer transfer : {CHdrTransfer::HLG, CHdrTransfer::PQ}) {
        const CHdrToSdr converter(transfer);
        std::vector<std::uint32_t> out(static_cast<std::size_t>(OUT_STRIDE) * HEIGHT, PADDING);
        converter.Convert(rgb.data(), RGB_STRIDE, out.data(), OUT_STRIDE, WIDTH, HEIGHT);
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < OUT_STRIDE; ++x) {
                const std::uint32_t shown = out[static_cast<std::size_t>(y * OUT_STRIDE + x)];
                if (x >= WIDTH) {
                    EXPECT_EQ(shown, PADDING) << "row " << y << " padding " << x;
                    continue;
                }
                const std::uint16_t* p = &rgb[static_cast<std::size_t>(y * RGB_STRIDE + x * 3)];
                EXPECT_EQ(Unpack(shown), ConvertOne(converter, {p[0], p[1], p[2]}))
                    << "row " << y << " pixel " << x;
            }
        }

        std::vector<std::uint32_t> untouched(4, PADDING);
        converter.Convert(rgb.data(), RGB_STRIDE, untouched.data(), 2, 0, 2);
        converter.Convert(rgb.data(), RGB_STRIDE, untouched.data(), 2, 2, 0);
        EXPECT_EQ(untouched, std::vector<std::uint32_t>(4, PADDING));
    }
}

} // namespace
