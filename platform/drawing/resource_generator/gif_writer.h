#pragma once

// A small GIF89a writer (Qt reads GIF but does not write it): one fixed 256-colour palette,
// index 0 transparent, LZW-compressed full frames, looping without end.

#include <QByteArray>
#include <QImage>

#include <vector>

class CGifWriter {
public:
    CGifWriter(int width, int height);

    // Adds a frame (any format; pixels below half alpha become transparent) shown delayMs.
    void AddFrame(const QImage& frame, int delayMs);
    QByteArray Finish();

private:
    static int PaletteIndex(QRgb pixel);
    void WriteHeader();
    void WriteLzw(const std::vector<unsigned char>& indices);

    int m_width;
    int m_height;
    QByteArray m_out;
};
