// The yardstick for start-up: the least a Qt program does to show a 450 x 800 picture. It reads
// and decodes one JPEG file and paints it in a plain window of that size.
//
// bare_window PICTURE.jpg      shows the picture
// bare_window --write PICTURE.jpg   writes a 450 x 800 picture to show

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

#include <cstring>

namespace {

class CPictureWindow : public QWidget {
public:
    explicit CPictureWindow(const QString& path) : m_picture(path) { setFixedSize(450, 800); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(rect(), m_picture);
    }

private:
    QImage m_picture;
};

int WritePicture(const char* path) {
    QImage image(450, 800, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 450, 800);
    gradient.setColorAt(0, QColor(40, 20, 90));
    gradient.setColorAt(1, QColor(230, 120, 160));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    return image.save(QString::fromLocal8Bit(path), "JPG", 90) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0)
        return WritePicture(argv[2]);
    if (argc != 2)
        return 2;
    QApplication app(argc, argv);
    CPictureWindow window(QString::fromLocal8Bit(argv[1]));
    window.show();
    return app.exec();
}
