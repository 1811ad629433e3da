// Draws the navigation bar above the page stack, as the main window's form places them (bar 68
// pixels high, stack below), shows both the way a successful connect does, runs the animations to
// their end and writes a PNG of the window as the display shows it.
//
//   nav_screenshot <out.png> [level] [hover-index]
//
// Run it under Xvfb: tests/app/screenshot.sh.

#include "AnimationContent.h"
#include "AnimationTitle.h"
#include "Globals.h"

#include <QApplication>
#include <QHoverEvent>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: nav_screenshot <out.png> [level] [hover-index]");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    PermissionLevel = argc > 2 ? QByteArray(argv[2]).toInt() : 0;
    const int hoverIndex = argc > 3 ? QByteArray(argv[3]).toInt() : -1;

    QWidget window;
    window.setWindowTitle("Torvane navigation");
    window.resize(800, 768);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AnimationTitle(&window);
    bar->setFixedHeight(68);
    auto *content = new AnimationContent(&window);
    layout->addWidget(bar);
    layout->addWidget(content);
    bar->Init();
    content->Init();
    content->InitPages();
    QObject::connect(bar, &AnimationTitle::SetWidgetContentChanged, content->GetStackedWidget(),
                     &QStackedWidget::setCurrentIndex);
    QObject::connect(bar, &AnimationTitle::SetWidgetContentChanged, content,
                     &AnimationContent::CurrentWidgetIndexChanged);
    window.show();

    // A visible mark on each stacked page so that the stack's place shows in the picture.
    for (int i = 0; i < content->GetStackedWidget()->count(); ++i) {
        QWidget *page = content->GetStackedWidget()->widget(i);
        page->setAutoFillBackground(true);
        QPalette pal = page->palette();
        pal.setColor(QPalette::Window, QColor(0xF4, 0xF7, 0xFB));
        page->setPalette(pal);
    }

    QTimer::singleShot(200, [&] {
        bar->ShowTitle();
        content->ShowContent();
        for (auto *g : window.findChildren<QParallelAnimationGroup *>())
            g->setCurrentTime(g->duration());
        if (bar->GetButtons().size() > 1) { // choose the second page, as a click does
            bar->GetButtons().at(1)->click();
            for (auto *a : bar->findChildren<QPropertyAnimation *>())
                if (a->targetObject() == bar->GetIndicator())
                    a->setCurrentTime(a->duration());
        }
        if (hoverIndex >= 0 && hoverIndex < bar->GetButtons().size()) {
            QHoverEvent e(QEvent::HoverEnter, QPointF(5, 5), QPointF(-1, -1));
            QCoreApplication::sendEvent(bar->GetButtons().at(hoverIndex), &e);
        }
    });
    QTimer::singleShot(700, [&] {
        const QPixmap shot = window.screen()->grabWindow(window.winId());
        const bool ok = shot.save(out, "PNG");
        qInfo("%s %s (%dx%d)", ok ? "wrote" : "could not write", qPrintable(out), shot.width(), shot.height());
        app.exit(ok ? 0 : 1);
    });
    return app.exec();
}
