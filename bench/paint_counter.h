#pragma once

// What the benchmarks that count a window's paints share.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

// Counts what one top-level window paints: each update pass (an UpdateRequest to the window,
// or a paint outside one) that paints any pixel is one repaint; the pixels are those of the
// union of the regions its widgets painted, in window coordinates.
class CPaintCounter : public QObject {
public:
    explicit CPaintCounter(QWidget* window) : m_window(window) {
        QApplication::instance()->installEventFilter(this);
    }
    ~CPaintCounter() override {
        QApplication::instance()->removeEventFilter(this);
        EndPass();
    }
    long Repaints() {
        EndPass();
        return m_repaints;
    }
    double PaintedPixels() {
        EndPass();
        return m_pixels;
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest && target == m_window) {
            EndPass();
        } else if (event->type() == QEvent::Paint && target->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(target);
            if (widget == m_window || m_window->isAncestorOf(widget)) {
                const QPoint offset = widget->mapTo(m_window, QPoint(0, 0));
                m_pass += static_cast<QPaintEvent*>(event)->region().translated(offset);
            }
        }
        return false;
    }

private:
    void EndPass() {
        if (m_pass.isEmpty())
            return;
        ++m_repaints;
        for (const QRect& rect : m_pass)
            m_pixels += static_cast<double>(rect.width()) * rect.height();
        m_pass = QRegion();
    }

    QPointer<QWidget> m_window;
    QRegion m_pass;
    long m_repaints = 0;
    double m_pixels = 0;
};
