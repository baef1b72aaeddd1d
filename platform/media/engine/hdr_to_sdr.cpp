#include "platform/media/engine/hdr_to_sdr.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

// Linear light here is display light relative to SDR reference white: 1.0 is 203 cd/m2, and the
// SDR picture shows 1.0 as full white, as the reference conversion with npl=203 does.

namespace {

constexpr double LEVEL_REFERENCE_WHITE_NITS = 203.0;
// HLG's OOTF is given for its nominal 1000 cd/m2 display (system gamma 1.2); PQ codes absolute
// light up to 10000 cd/m2.
constexpr double LEVEL_HLG_PEAK_NITS = 1000.0;
constexpr double LEVEL_PQ_PEAK_NITS = 10000.0;
constexpr double GAMMA_HLG_SYSTEM = 1.2;
// The SDR side is encoded as the reference conversion encodes BT.709 for a display: the inverse
// of BT.1886's 2.4 power.
constexpr double GAMMA_SDR_DISPLAY = 2.4;

// Where reference white shows, in SDR signal (255 is full white). The reference conversion shows
// it at full white and clips everything brighter; whatever room highlights get is taken from just
// below white, and four levels give the stops above it a level or two each while what lies at or
// below reference white stays within a few levels of the reference.
constexpr double LEVEL_WHITE_SIGNAL = 251.0 / 255.0;

// The roll-off and the output encoding are looked up by the bits of the float itself: exponent
// and the top mantissa bits, so each table entry spans the same small ratio of light wherever it
// lies (1/256 of an octave), fine near black where the 1/2.4 power is steep and coarse where it is
// flat, with no root or power per pixel. An output entry spans under half a level.
constexpr int SHIFT_FLOAT_INDEX = 23 - 8;
// The darkest light the output tells from black: 2^-24 encodes to a quarter level.
constexpr int LEVEL_DARKEST_EXPONENT = -24;

// Pixels converted together, each step of the conversion over all of them (see Convert).
constexpr int SIZE_RUN = 64;

using CMatrix = std::array<std::array<double, 3>, 3>;

CMatrix Multiply(const CMatrix& a, const CMatrix& b) {
    CMatrix product{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                product[i][j] += a[i][k] * b[k][j];
    }
    return product;
}

CMatrix Invert(const CMatrix& m) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    CMatrix inverse{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The cofactor of m[j][i], from the rows and columns other than j and i.
            const int r0 = (j + 1) % 3;
            const int r1 = (j + 2) % 3;
            const int c0 = (i + 1) % 3;
            const int c1 = (i + 2) % 3;
            inverse[i][j] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / det;
        }
    }
    return inverse;
}

// RGB to CIE XYZ for primaries given as xy chromaticities (red, green, blue) and a D65 white.
CMatrix RgbToXyz(const std::array<std::array<double, 2>, 3>& primaries) {
    constexpr double WHITE_X = 0.3127;
    constexpr double WHITE_Y = 0.3290;
    CMatrix columns{};
    for (int c = 0; c < 3; ++c) {
        const double x = primaries[c][0];
        const double y = primaries[c][1];
        columns[0][c] = x / y;
        columns[1][c] = 1.0;
        columns[2][c] = (1.0 - x - y) / y;
    }
    const CMatrix inverse = Invert(columns);
    const std::array<double, 3> white{WHITE_X / WHITE_Y, 1.0, (1.0 - WHITE_X - WHITE_Y) / WHITE_Y};
    CMatrix result{};
    for (int c = 0; c < 3; ++c) {
        const double scale =
            inverse[c][0] * white[0] + inverse[c][1] * white[1] + inverse[c][2] * white[2];
        for (int r = 0; r < 3; ++r)
            result[r][c] = columns[r][c] * scale;
    }
    return result;
}

CMatrix Bt2020ToBt709() {
    const CMatrix bt2020 = RgbToXyz({{{0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}}});
    const CMatrix bt709 = RgbToXyz({{{0.640, 0.330}, {0.300, 0.600}, {0.150, 0.060}}});
    return Multiply(Invert(bt709), bt2020);
}

// ARIB STD-B67's inverse OETF: signal 0..1 to scene light 0..1.
double HlgSceneLight(double signal) {
    constexpr double A = 0.17883277;
    constexpr double B = 1.0 - 4.0 * A;
    const double c = 0.5 - A * std::log(4.0 * A);
    if (signal <= 0.5)
        return signal * signal / 3.0;
    return (std::exp((signal - c) / A) + B) / 12.0;
}

// SMPTE ST 2084's EOTF: signal 0..1 to cd/m2.
double PqNits(double signal) {
    constexpr double M1 = 2610.0 / 16384.0;
    constexpr double M2 = 2523.0 / 4096.0 * 128.0;
    constexpr double C1 = 3424.0 / 4096.0;
    constexpr double C2 = 2413.0 / 4096.0 * 32.0;
    constexpr double C3 = 2392.0 / 4096.0 * 32.0;
    const double p = std::pow(signal, 1.0 / M2);
    return LEVEL_PQ_PEAK_NITS * std::pow(std::max(p - C1, 0.0) / (C2 - C3 * p), 1.0 / M1);
}

// Display light of one channel, relative to reference white. HLG's OOTF is applied per channel,
// as the reference conversion applies it, rather than on luminance as BT.2100 writes it: both
// agree on greys, and the per-channel form keeps saturated colours where the reference puts them.
double LinearLight(CHdrTransfer transfer, double signal) {
    if (transfer == CHdrTransfer::HLG) {
        return std::pow(HlgSceneLight(signal), GAMMA_HLG_SYSTEM) * LEVEL_HLG_PEAK_NITS /
               LEVEL_REFERENCE_WHITE_NITS;
    }
    return PqNits(signal) / LEVEL_REFERENCE_WHITE_NITS;
}

// The highlight curve in SDR signal terms: the identity up to a knee, then a logarithm of the
// distance past it, bent so that it leaves the identity with slope 1 (no visible corner) and
// reaches full white exactly at the source's peak white. Being logarithmic, it spreads the few
// levels above the knee over the stops up to the peak, where a rational or exponential curve
// spends them just past reference white and holds the rest at full white. The knee is placed so
// that reference white shows at LEVEL_WHITE_SIGNAL whatever the peak.
class CHighlightCurve {
public:
    explicit CHighlightCurve(double peakSignal) : m_peak(peakSignal) {
        // A higher knee leaves reference white brighter.
        double low = 0.5;
        double high = 1.0;
        for (int step = 0; step < 60; ++step) {
            Bend((low + high) / 2.0);
            if (Apply(1.0) < LEVEL_WHITE_SIGNAL)
                low = m_knee;
            else
                high = m_knee;
        }
        Bend(low);
    }

    double Knee() const { return m_knee; }

    double Apply(double signal) const {
        if (signal <= m_knee)
            return signal;
        const double past = std::min((signal - m_knee) / (m_peak - m_knee), 1.0);
        return m_knee + (1.0 - m_knee) * std::log1p(m_bend * past) / std::log1p(m_bend);
    }

private:
    // The bend b gives the curve slope (1 - knee) * b / ((peak - knee) * ln(1 + b)) at the knee;
    // b / ln(1 + b) rises with b from 1, so bisection finds the b that makes the slope 1.
    void Bend(double knee) {
        m_knee = knee;
        const double wanted = (m_peak - knee) / (1.0 - knee);
        double low = 1e-9;
        double high = 1e15;
        for (int step = 0; step < 200; ++step) {
            const double middle = std::sqrt(low * high);
            if (middle / std::log1p(middle) < wanted)
                low = middle;
            else
                high = middle;
        }
        m_bend = low;
    }

    double m_peak = 0;
    double m_knee = 0;
    double m_bend = 0;
};

} // namespace

struct CHdrToSdr::CTables {
    std::vector<float> linear;     // 16-bit signal -> relative linear light
    std::array<float, 9> matrix{}; // BT.2020 to BT.709, linear light, row-major
    std::uint32_t kneeBits = 0;    // float bits of the light where the roll-off starts
    float kneeLinear = 0;          // that light itself
    std::vector<float> rolled;     // bits above the knee -> the brightest channel rolled off
    std::uint32_t darkestBits = 0; // float bits of the darkest light the output tells apart
    std::vector<std::uint8_t> sdr; // bits of linear light (darkest..1) -> 8-bit SDR signal
};

CHdrToSdr::CHdrToSdr(CHdrTransfer transfer) : m_tables(std::make_unique<CTables>()) {
    CTables& t = *m_tables;

    // Every 16-bit signal has its own entry: a coarser table, even interpolated, is off by several
    // levels where the matrix takes a large difference of two bright channels (a saturated
    // colour at BT.709's edge).
    t.linear.resize(65536);
    for (int i = 0; i < 65536; ++i)
        t.linear[i] = static_cast<float>(LinearLight(transfer, i / 65535.0));

    const CMatrix matrix = Bt2020ToBt709();
    double widestGain = 0;
    for (int r = 0; r < 3; ++r) {
        double positive = 0;
        for (int c = 0; c < 3; ++c) {
            t.matrix[r * 3 + c] = static_cast<float>(matrix[r][c]);
            positive += std::max(matrix[r][c], 0.0);
        }
        widestGain = std::max(widestGain, positive);
    }

    // The curve ends at the source's peak white. A saturated BT.2020 colour can come out of
    // the matrix brighter still in one BT.709 channel (a red up to 1.66 times); the table reaches
    // that far and holds full white there, scaling all three channels alike so the hue stays.
    const double peakLinear = LinearLight(transfer, 1.0);
    const CHighlightCurve curve(std::pow(peakLinear, 1.0 / GAMMA_SDR_DISPLAY));
    const float widestLinear = static_cast<float>(peakLinear * widestGain);
    const float kneeLinear = static_cast<float>(std::pow(curve.Knee(), GAMMA_SDR_DISPLAY));
    t.kneeBits = std::bit_cast<std::uint32_t>(kneeLinear);
    t.kneeLinear = kneeLinear;
    // Entries at the edges of the spans, read with interpolation between them: a step per span
    // would let the brightest channel drop at each span's start where the curve is nearly flat,
    // and a ramp of highlights would flicker between two levels.
    const std::uint32_t rolledSize =
        ((std::bit_cast<std::uint32_t>(widestLinear) - t.kneeBits) >> SHIFT_FLOAT_INDEX) + 2;
    t.rolled.resize(rolledSize);
    for (std::uint32_t i = 0; i < rolledSize; ++i) {
        const double signal = std::pow(std::bit_cast<float>(t.kneeBits + (i << SHIFT_FLOAT_INDEX)),
                                       1.0 / GAMMA_SDR_DISPLAY);
        t.rolled[i] = static_cast<float>(std::pow(curve.Apply(signal), GAMMA_SDR_DISPLAY));
    }
    t.rolled[0] = kneeLinear;

    t.darkestBits = std::bit_cast<std::uint32_t>(std::ldexp(1.0F, LEVEL_DARKEST_EXPONENT));
    const std::uint32_t sdrSize =
        ((std::bit_cast<std::uint32_t>(1.0F) - t.darkestBits) >> SHIFT_FLOAT_INDEX) + 1;
    t.sdr.resize(sdrSize);
    for (std::uint32_t i = 0; i < sdrSize; ++i) {
        const double linear =
            std::min(std::bit_cast<float>(t.darkestBits + (i << SHIFT_FLOAT_INDEX) +
                                          (1U << (SHIFT_FLOAT_INDEX - 1))),
                     1.0F);
        const double signal = std::pow(linear, 1.0 / GAMMA_SDR_DISPLAY);
        t.sdr[i] = static_cast<std::uint8_t>(std::lround(signal * 255.0));
    }
}

CHdrToSdr::~CHdrToSdr() = default;

void CHdrToSdr::Convert(const std::uint16_t* rgb48, int rgbStride, std::uint32_t* out,
                        int outStride, int width, int height) const {
    const CTables& t = *m_tables;
    const float* linear = t.linear.data();
    const float* rolled = t.rolled.data();
    const std::uint8_t* sdr = t.sdr.data();
    const float m00 = t.matrix[0], m01 = t.matrix[1], m02 = t.matrix[2];
    const float m10 = t.matrix[3], m11 = t.matrix[4], m12 = t.matrix[5];
    const float m20 = t.matrix[6], m21 = t.matrix[7], m22 = t.matrix[8];
    const auto kneeBits = static_cast<std::int32_t>(t.kneeBits);
    const float kneeLinear = t.kneeLinear;
    constexpr std::int32_t MASK_SPAN = (1 << SHIFT_FLOAT_INDEX) - 1;
    constexpr float SCALE_SPAN = 1.0F / (1 << SHIFT_FLOAT_INDEX);
    const auto lastAbove = static_cast<std::int32_t>(((t.rolled.size() - 2) << SHIFT_FLOAT_INDEX) |
                                                     static_cast<std::size_t>(MASK_SPAN));
    const float darkest = std::bit_cast<float>(t.darkestBits);
    const std::uint32_t darkestBits = t.darkestBits;

    // A row is converted a run of pixels at a time, each step over the whole run: the table reads
    // stay scalar, and the arithmetic between them runs over plain arrays of a fixed length that
    // the compiler turns into vector code.
    alignas(64) std::array<float, SIZE_RUN> red{};
    alignas(64) std::array<float, SIZE_RUN> green{};
    alignas(64) std::array<float, SIZE_RUN> blue{};
    alignas(64) std::array<float, SIZE_RUN> brightest{};
    alignas(64) std::array<std::int32_t, SIZE_RUN> span{};
    alignas(64) std::array<float, SIZE_RUN> low{};
    alignas(64) std::array<float, SIZE_RUN> high{};
    alignas(64) std::array<std::uint32_t, SIZE_RUN> redIndex{};
    alignas(64) std::array<std::uint32_t, SIZE_RUN> greenIndex{};
    alignas(64) std::array<std::uint32_t, SIZE_RUN> blueIndex{};

    const auto encodeIndex = [&](float light) {
        const float clamped = std::min(std::max(light, darkest), 1.0F);
        return (std::bit_cast<std::uint32_t>(clamped) - darkestBits) >> SHIFT_FLOAT_INDEX;
    };

    for (int y = 0; y < height; ++y) {
        const std::uint16_t* in = rgb48 + static_cast<std::ptrdiff_t>(y) * rgbStride;
        std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y) * outStride;
        for (int start = 0; start < width; start += SIZE_RUN) {
            const int count = std::min(SIZE_RUN, width - start);
            const std::uint16_t* run = in + static_cast<std::ptrdiff_t>(start) * 3;
            for (int i = 0; i < count; ++i) {
                red[i] = linear[run[i * 3]];
                green[i] = linear[run[i * 3 + 1]];
                blue[i] = linear[run[i * 3 + 2]];
            }
            for (int i = count; i < SIZE_RUN; ++i)
                red[i] = green[i] = blue[i] = 0.0F;
            std::int32_t anyAbove = 0;
            for (int i = 0; i < SIZE_RUN; ++i) {
                const float r = red[i];
                const float g = green[i];
                const float b = blue[i];
                // Colours outside BT.709 come out with negative channels; they are clipped there,
                // as the reference clips them, which keeps everything inside the gamut as it is.
                const float r709 = std::max(m00 * r + m01 * g + m02 * b, 0.0F);
                const float g709 = std::max(m10 * r + m11 * g + m12 * b, 0.0F);
                const float b709 = std::max(m20 * r + m21 * g + m22 * b, 0.0F);
                red[i] = r709;
                green[i] = g709;
                blue[i] = b709;
                brightest[i] = std::max(r709, std::max(g709, b709));
                const std::int32_t above = std::bit_cast<std::int32_t>(brightest[i]) - kneeBits;
                span[i] = std::min(std::max(above, 0), lastAbove);
                anyAbove |= span[i];
            }
            // Most of a picture lies below the knee; a run without highlights skips the roll-off.
            if (anyAbove == 0) {
                for (int i = 0; i < SIZE_RUN; ++i) {
                    redIndex[i] = encodeIndex(red[i]);
                    greenIndex[i] = encodeIndex(green[i]);
                    blueIndex[i] = encodeIndex(blue[i]);
                }
            } else {
                for (int i = 0; i < SIZE_RUN; ++i) {
                    low[i] = rolled[span[i] >> SHIFT_FLOAT_INDEX];
                    high[i] = rolled[(span[i] >> SHIFT_FLOAT_INDEX) + 1];
                }
                for (int i = 0; i < SIZE_RUN; ++i) {
                    // The roll-off scales all three channels by the gain of the brightest, so a
                    // bright colour keeps its hue instead of turning towards white or yellow.
                    const float fraction = static_cast<float>(span[i] & MASK_SPAN) * SCALE_SPAN;
                    const float target = low[i] + (high[i] - low[i]) * fraction;
                    // Up to the knee the span is the first one at its start, which holds the
                    // knee's own light, so the gain is exactly 1.
                    const float gain = target / std::max(brightest[i], kneeLinear);
                    redIndex[i] = encodeIndex(red[i] * gain);
                    greenIndex[i] = encodeIndex(green[i] * gain);
                    blueIndex[i] = encodeIndex(blue[i] * gain);
                }
            }
            std::uint32_t* target = row + start;
            for (int i = 0; i < count; ++i) {
                target[i] = static_cast<std::uint32_t>(sdr[redIndex[i]]) << 16 |
                            static_cast<std::uint32_t>(sdr[greenIndex[i]]) << 8 |
                            static_cast<std::uint32_t>(sdr[blueIndex[i]]);
            }
        }
    }
}
