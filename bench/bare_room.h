#pragma once

// The room as a bare Qt program would show it: the anchor the benchmarks hold the room to.

#include "platform/drawing/resources.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QObject>
#include <QPaintEvent>
#include <QPainter>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <vector>

constexpr int BARE_ROOM_WIDTH = 450;
constexpr int BARE_ROOM_HEIGHT = 800;

// A bare Qt window of the room's size that paints the room's background picture.
class CBareBackground : public QWidget {
public:
    CBareBackground() {
        setFixedSize(BARE_ROOM_WIDTH, BARE_ROOM_HEIGHT);
        const std::vector<std::uint8_t> background = LoadResourceBytes(RESOURCE_DEFAULT_BACKGROUND);
        m_background.loadFromData(background.data(), static_cast<int>(background.size()));
    }

    // A QLabel in the box playing the GIF with a QMovie that keeps its frames.
    void AddMovie(const QRect& box, const std::vector<std::uint8_t>& gif) {
        auto* buffer = new QBuffer(this);
        buffer->setData(reinterpret_cast<const char*>(gif.data()),
                        static_cast<qsizetype>(gif.size()));
        buffer->open(QIODevice::ReadOnly);
        auto* movie = new QMovie(buffer, QByteArray(), this);
        movie->setCacheMode(QMovie::CacheAll);
        // The GIFs carry no loop count, which QMovie takes for one pass; the room loops.
        QObject::connect(movie, &QMovie::finished, movie, &QMovie::start);
        auto* label = new QLabel(this);
        label->setGeometry(box);
        label->setMovie(movie);
        label->show();
        movie->start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(rect(), m_background);
    }

private:
    QImage m_background;
};
