#include "platform/group_box.h"

#include "platform/control_core.h"

#include <QGroupBox>

namespace {

// Children are placed relative to the group box's outer corner, like any other container.
class CGroupBoxCore : public CCoreOf<CGroupBoxCore> {
public:
    QWidget* CreateWidget(QWidget* parent) override { return new QGroupBox(parent); }
    void WriteText(QWidget* w, const std::string& t) override {
        static_cast<QGroupBox*>(w)->setTitle(QString::fromStdString(t));
    }
};

} // namespace

CGroupBox::CGroupBox() : CWinControl(std::make_shared<CGroupBoxCore>()) {}
