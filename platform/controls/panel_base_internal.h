#pragma once

// Platform-internal: the core of CPanelBase, shared by panels, forms and the panel-like
// controls of the platform.

#include "platform/controls/control_internal.h"

#include <QImage>

#include <cstdint>

class CPanelCore : public CCoreOf<CPanelCore> {
public:
    QWidget* CreateWidget(QWidget* parent) override;
    bool FilterEvent(QWidget* widget, QEvent* event) override;

    // Paints colour, picture and border on the widget (from its paint event).
    void PaintBackground(QWidget* widget);
    void SetPicture(QImage picture);

    std::uint32_t backgroundColor = 0xFFFFFFFF; // none
    QImage picture;
    bool stretch = false;
    bool border = false;
};

// The widget of a panel: paints through its core.
class CPanelWidget : public QWidget {
public:
    CPanelWidget(QWidget* parent, std::weak_ptr<CPanelCore> core);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::weak_ptr<CPanelCore> m_core;
};
