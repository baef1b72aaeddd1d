#include "platform/controls/group_box.h"

#include "platform/controls/control_internal.h"

#include <QGroupBox>
#include <QWheelEvent>

namespace {

// Children are placed relative to the group box's outer corner, like any other container.
class CGroupBoxCore : public CCoreOf<CGroupBoxCore> {
public:
    QWidget* CreateWidget(QWidget* parent) override { return new QGroupBox(parent); }
    void WriteText(QWidget* w, const std::string& t) override {
        static_cast<QGroupBox*>(w)->setTitle(QString::fromStdString(t));
    }
    bool FilterEvent(QWidget*, QEvent* event) override {
        if (event->type() != QEvent::Wheel)
            return false;
        // High-resolution wheels report parts of a notch; they add up to whole notches.
        wheelRest += static_cast<QWheelEvent*>(event)->angleDelta().y();
        const int notches = wheelRest / 120;
        wheelRest -= notches * 120;
        if (notches != 0)
            Raise(EVT_MOUSE_WHEEL, notches);
        event->accept();
        return true;
    }

    int wheelRest = 0;
};

} // namespace

CGroupBox::CGroupBox() : CWinControl(std::make_shared<CGroupBoxCore>()) {}
