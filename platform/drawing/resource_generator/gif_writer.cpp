/*
 * Encodes a sequence of Qt images into an animated GIF held in memory. The constructor writes the
 * header, the fixed palette and the looping extension at once. Each AddFrame maps a frame to
 * palette indices and appends its control block, its descriptor and its LZW data. Finish returns
 * the bytes so far with the trailer. Every frame is scaled to the width and height given to the
 * constructor.
 */
#include "gif_writer.h"

#include <algorithm>
#include <array>

namespace {

// Palette: index 0 transparent, then a 6 x 7 x 6 colour cube (green gets the extra level, the
// eye is most sensitive to it).
constexpr int LEVELS_R = 6;
constexpr int LEVELS_G = 7;
constexpr int LEVELS_B = 6;

// Rounds a 0..255 channel to the nearest of `levels` steps: value 128 with 6 levels gives (640 +
// 127) / 255 = 3.
int Level(int value, int levels) {
    return (value * (levels - 1) + 127) / 255;
}
// The inverse of Level, used for the palette: level 3 of 6 gives 3 * 255 / 5 = 153.
int LevelValue(int level, int levels) {
    return level * 255 / (levels - 1);
}

// GIF stores its 16-bit fields low byte first.
void PutU16(QByteArray& out, int value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

// Packs codes least significant bit first and cuts them into sub-blocks of at most 255 bytes.
class CBitPacker {
public:
    explicit CBitPacker(QByteArray& out) : m_out(out) {}
    void Put(int code, int bits) {
        // New codes go above the bits still pending. A code has at most 12 bits and fewer than 8
        // bits are pending, so the accumulator never holds more than 19 bits.
        m_acc |= static_cast<unsigned>(code) << m_bits;
        m_bits += bits;
        while (m_bits >= 8) {
            PutByte(static_cast<char>(m_acc & 0xFF));
            m_acc >>= 8;
            m_bits -= 8;
        }
    }
    // Pads the last partial byte with zero bits, then writes the last sub-block and the
    // zero-length block that ends the image data.
    void Finish() {
        if (m_bits > 0)
            PutByte(static_cast<char>(m_acc & 0xFF));
        FlushBlock();
        m_out.append('\0');
    }

private:
    void PutByte(char b) {
        m_block.append(b);
        if (m_block.size() == 255)
            FlushBlock();
    }
    void FlushBlock() {
        if (m_block.isEmpty())
            return;
        m_out.append(static_cast<char>(m_block.size()));
        m_out.append(m_block);
        m_block.clear();
    }
    QByteArray& m_out;
    QByteArray m_block;
    unsigned m_acc = 0;
    int m_bits = 0;
};

} // namespace

CGifWriter::CGifWriter(int width, int height) : m_width(width), m_height(height) {
    WriteHeader();
}

// The index is 1 + r * 42 + g * 6 + b. Opaque white maps to 1 + 210 + 36 + 5 = 252, the last cube
// entry, so every index fits in one byte.
int CGifWriter::PaletteIndex(QRgb pixel) {
    if (qAlpha(pixel) < 128)
        return 0;
    return 1 + Level(qRed(pixel), LEVELS_R) * LEVELS_G * LEVELS_B +
           Level(qGreen(pixel), LEVELS_G) * LEVELS_B + Level(qBlue(pixel), LEVELS_B);
}

void CGifWriter::WriteHeader() {
    m_out.append("GIF89a");
    PutU16(m_out, m_width);
    PutU16(m_out, m_height);
    m_out.append(static_cast<char>(0xF7)); // global table of 256 entries, 8 bits per colour
    m_out.append('\0');                    // background index
    m_out.append('\0');                    // aspect ratio
    for (int i = 0; i < 256; ++i) {
        int r = 0, g = 0, b = 0;
        // Entries 1..252 hold the cube in the order PaletteIndex computes. Entry 0 and the unused
        // entries 253..255 stay black.
        const int c = i - 1;
        if (i >= 1 && c < LEVELS_R * LEVELS_G * LEVELS_B) {
            r = LevelValue(c / (LEVELS_G * LEVELS_B), LEVELS_R);
            g = LevelValue((c / LEVELS_B) % LEVELS_G, LEVELS_G);
            b = LevelValue(c % LEVELS_B, LEVELS_B);
        }
        m_out.append(static_cast<char>(r));
        m_out.append(static_cast<char>(g));
        m_out.append(static_cast<char>(b));
    }
    // Loop without end.
    m_out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    PutU16(m_out, 0);
    m_out.append('\0');
}

void CGifWriter::AddFrame(const QImage& frame, int delayMs) {
    // ARGB32 is not premultiplied, so qRed and the other channel reads see the straight colour of
    // half-transparent pixels.
    const QImage image = frame.convertToFormat(QImage::Format_ARGB32)
                             .scaled(m_width, m_height, Qt::IgnoreAspectRatio);
    std::vector<unsigned char> indices;
    indices.reserve(static_cast<std::size_t>(m_width) * m_height);
    for (int y = 0; y < m_height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < m_width; ++x)
            indices.push_back(static_cast<unsigned char>(PaletteIndex(line[x])));
    }
    // Graphic control: restore to background after the frame, index 0 transparent.
    m_out.append("\x21\xF9\x04", 3);
    m_out.append(static_cast<char>((2 << 2) | 1));
    // The delay is stored in hundredths of a second, at least 1: 90 ms becomes 9.
    PutU16(m_out, std::max(1, delayMs / 10));
    m_out.append('\0');
    m_out.append('\0');
    // Image descriptor: the whole screen, no local table.
    m_out.append('\x2C');
    PutU16(m_out, 0);
    PutU16(m_out, 0);
    PutU16(m_out, m_width);
    PutU16(m_out, m_height);
    m_out.append('\0');
    WriteLzw(indices);
}

void CGifWriter::WriteLzw(const std::vector<unsigned char>& indices) {
    constexpr int MIN_CODE_SIZE = 8;
    constexpr int CLEAR = 1 << MIN_CODE_SIZE;
    constexpr int END = CLEAR + 1;
    m_out.append(static_cast<char>(MIN_CODE_SIZE));
    CBitPacker packer(m_out);
    // children[code * 256 + byte] = code of the longer run, 0 = none.
    std::vector<std::uint16_t> children(4096 * 256, 0);
    int codeSize = MIN_CODE_SIZE + 1;
    int maxCode = END;
    packer.Put(CLEAR, codeSize);
    int current = -1;
    for (unsigned char k : indices) {
        if (current < 0) {
            current = k;
            continue;
        }
        std::uint16_t& child = children[static_cast<std::size_t>(current) * 256 + k];
        if (child != 0) {
            current = child;
            continue;
        }
        // Emits the longest known run and gives its extension by k the next free code.
        packer.Put(current, codeSize);
        child = static_cast<std::uint16_t>(++maxCode);
        if (maxCode >= (1 << codeSize))
            ++codeSize;
        // At 4095 the table is full. A clear code resets the code width and the tables on both the
        // encoding and the decoding side.
        if (maxCode == 4095) {
            packer.Put(CLEAR, codeSize);
            std::fill(children.begin(), children.end(), 0);
            codeSize = MIN_CODE_SIZE + 1;
            maxCode = END;
        }
        current = k;
    }
    if (current >= 0)
        packer.Put(current, codeSize);
    packer.Put(CLEAR, codeSize);
    packer.Put(END, MIN_CODE_SIZE + 1);
    packer.Finish();
}

// Appends the trailer to a copy, so m_out itself never holds the trailer.
QByteArray CGifWriter::Finish() {
    QByteArray out = m_out;
    out.append('\x3B');
    return out;
}
