// Draws the riding-feel form as it stands before the page takes over, and writes a PNG.
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" riding_form_screenshot <out.png>
#include "ui_RidingFeelingWidget.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: riding_form_screenshot <out.png>");
        return 2;
    }
    QWidget root;
    Ui::RidingFeelingWidget ui;
    ui.setupUi(&root);
    root.show();
    QTimer::singleShot(500, [&] {
        // The whole scroll area's contents, not only the part in view.
        ui.scrollAreaWidgetContents->grab().save(QString::fromLocal8Bit(argv[1]));
        app.quit();
    });
    return app.exec();
}
