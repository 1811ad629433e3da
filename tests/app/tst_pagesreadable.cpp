// Every page of the whole program reads whole against the demo bike, at 1600 x 1000 and at the
// window's minimum size: once the demo values have arrived ("Read all", the service page's polling
// with every live value logged, a firmware file on the update page), every field shows its whole value, and everything a framed
// group holds (captions, fields, buttons, charts) lies inside its frame.
#include "ProgramBench.h"

#include "Globals.h"
#include "OptionsFile.h"
#include "UpdateWidget.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTextDocument>
#include <QLineEdit>
#include <QStyle>
#include <QtTest>

namespace {

// The demo fields whose text says that a page's values have arrived.
struct PageFill {
    const char *page;
    QStringList fields;
};
const PageFill Fills[] = {
    {"BasicSettingWidget", {"bike_wheel_Edit", "motor_Ke_Edit", "cadenceRPMEdit"}},
    {"BikeAssistanceWidget", {"speedLimit5Edit", "remain_mode4_edit", "lineEdit_5"}},
    {"RidingFeelingWidget", {"torque_filterratio_edit", "riding_fadeswitch_edit", "voltageCurrentEdit"}},
    {"UpdateWidget", {"fileLine", "fileVersionLineEdit"}},
    {"ServiceWidget", {"line_motorSN", "line_batteryLastDate", "line_hmiSerial", "line_motorRPM", "line_errorNumber"}},
};

// The fields of a page still waiting for their demo value.
QStringList Unfilled(const QWidget *page)
{
    QStringList empty;
    for (const PageFill &fill : Fills)
        if (page->objectName() == QLatin1String(fill.page))
            for (const QString &name : fill.fields)
                for (const QLineEdit *e : page->findChildren<QLineEdit *>(name))
                    if (e->isVisibleTo(page) && e->isEnabled() && e->text().isEmpty())
                        empty << QStringLiteral("%1/%2").arg(e->parentWidget()->objectName(), name);
    return empty;
}

// The text of a field that does not fit its width, with the field's name; empty when all fit.
QStringList CutFields(const QWidget *page)
{
    QStringList cut;
    for (const QLineEdit *e : page->findChildren<QLineEdit *>()) {
        if (!e->isVisibleTo(page) || e->text().isEmpty() || e->echoMode() != QLineEdit::Normal)
            continue;
        const int frame = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
        const QMargins m = e->textMargins();
        // The line edit keeps 2 pixels on each side of its text and 1 for the cursor.
        const int room = e->width() - 2 * frame - 4 - 1 - m.left() - m.right();
        const int needs = e->fontMetrics().horizontalAdvance(e->text());
        if (needs > room)
            cut << QStringLiteral("%1 \"%2\" needs %3 of %4").arg(e->objectName(), e->text()).arg(needs).arg(room);
    }
    return cut;
}

// True when a style sheet of the widget or of one above it draws the widget's border by its name.
bool DrawsBorder(const QWidget *w, const QWidget *page)
{
    const QString selector = QLatin1Char('#') + w->objectName();
    for (const QWidget *p = w; p; p = p == page ? nullptr : p->parentWidget()) {
        const QString sheet = p->styleSheet();
        for (int at = sheet.indexOf(selector); at >= 0; at = sheet.indexOf(selector, at + 1)) {
            const QChar next = at + selector.size() < sheet.size() ? sheet.at(at + selector.size()) : QChar();
            if (next.isLetterOrNumber() || next == QLatin1Char('_'))
                continue; // another name that begins alike
            const int open = sheet.indexOf(QLatin1Char('{'), at);
            const int close = sheet.indexOf(QLatin1Char('}'), open);
            if (open >= 0 && sheet.mid(open, close - open).contains(QLatin1String("border")))
                return true;
        }
    }
    return false;
}

// The captions that do not fit their width (a wrapping caption breaks its lines instead).
QStringList CutCaptions(const QWidget *page)
{
    QStringList cut;
    for (const QLabel *l : page->findChildren<QLabel *>()) {
        if (!l->isVisibleTo(page) || l->wordWrap() || l->text().isEmpty() || Qt::mightBeRichText(l->text()))
            continue;
        int needs = 0;
        for (const QString &line : l->text().split(QLatin1Char('\n')))
            needs = std::max(needs, l->fontMetrics().horizontalAdvance(line));
        const int room = l->contentsRect().width() - 2 * l->margin();
        if (needs > room)
        if (needs > room)
            cut << QStringLiteral("%1 \"%2\" needs %3 of %4").arg(l->objectName(), l->text()).arg(needs).arg(room);
    }
    return cut;
}

// The framed groups of a page: the panels a style sheet draws a border around, and group boxes.
QList<QWidget *> Frames(const QWidget *page)
{
    QList<QWidget *> frames;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(page) || w->objectName().isEmpty())
            continue;
        if (qobject_cast<QGroupBox *>(w) || DrawsBorder(w, page))
            frames << w;
    }
    return frames;
}

// What sticks out of its frame: the widgets a frame holds whose rectangle leaves it (its border
// line of one pixel excluded).
QStringList OutOfFrames(const QWidget *page)
{
    QStringList out;
    for (QWidget *frame : Frames(page)) {
        const QRect inside = frame->rect().adjusted(1, 1, -1, -1);
        for (QWidget *w : frame->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!w->isVisibleTo(frame) || w->isWindow())
                continue;
            if (!inside.contains(w->geometry()))
                out << QStringLiteral("%1 in %2: %3,%4 %5x%6 outside %7x%8")
                           .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName(),
                                frame->objectName())
                           .arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())
                           .arg(frame->width()).arg(frame->height());
        }
    }
    return out;
}

} // namespace

class TestPagesReadable : public QObject
{
    Q_OBJECT

    void check(const QSize &size)
    {
        QFETCH(bool, dual);
        testsupport::ProgramBench b;
        QVERIFY(b.Build(sim::Generation::New, size, dual ? QList<int>{OptionsFile::DualControl, OptionsFile::DualBms} : QList<int>{}));
        QVERIFY(b.Connect());
        b.Action("actionRead_all")->trigger();
        // A firmware file on the update page shows its path and version.
        auto *update = b.ShowPage<UpdateWidget>();
        QVERIFY(b.wd.write("motor-controller.bin", QByteArray(40960, '\x5A').replace(40936, 8, "01020316")));
        {
            testsupport::FileDialogScript dialogs({b.wd.filePath("motor-controller.bin")});
            QTest::mousePress(update->findChild<QWidget *>("fileLine"), Qt::LeftButton);
        }
        for (int i = 0; i < b.PageCount(); ++i) {
            QWidget *page = b.ShowPage(i);
            // The live values show once "Select All" logs them.
            for (QCheckBox *all : page->findChildren<QCheckBox *>("changeAllCheck"))
                if (all->isEnabled() && !all->isChecked())
                    all->click();
            QTRY_VERIFY2_WITH_TIMEOUT(Unfilled(page).isEmpty(), qPrintable(Unfilled(page).join(", ")), 10000);
            QTest::qWait(300); // the last answers of the batch
            const QStringList cut = CutFields(page) + CutCaptions(page);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join("\n")));
            const QStringList out = OutOfFrames(page);
            QVERIFY2(out.isEmpty(), qPrintable(out.join("\n")));
        }
    }

private slots:
    void init() { ResetProcessValues(); }
    void cleanup() { Seams::ResetAll(); }

    void atFullSize_data()
    {
        QTest::addColumn<bool>("dual");
        QTest::newRow("one controller") << false;
        QTest::newRow("dual control and battery") << true;
    }
    void atFullSize() { check(QSize(1600, 1000)); }
    void atMinimumSize_data() { atFullSize_data(); }
    void atMinimumSize() { check(QSize()); }
};

QTEST_MAIN(TestPagesReadable)
#include "tst_pagesreadable.moc"
