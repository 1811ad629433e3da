// Every page of the whole program reads whole against the demo bike, at 1600 x 1000 and at the
// window's minimum size, with each hidden option that changes a form: once the demo values have
// arrived ("Read all", the service page's polling with every live value logged, a firmware file on
// the update page), every field shows its whole value, everything a framed group holds (captions,
// fields, buttons, charts) lies inside its frame, and every control of every page and of the
// toolbar can be brought into the window (scrolling where a page scrolls) and clicked there.
#include "ProgramBench.h"

#include "Globals.h"
#include "OptionsFile.h"
#include "UpdateWidget.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QToolBar>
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
            cut << QStringLiteral("%1 \"%2\" needs %3 of %4").arg(l->objectName(), l->text()).arg(needs).arg(room);
    }
    return cut;
}

// The buttons and boxes whose text does not fit their width: a radio button or check box narrower
// than its indicator and text, a push button whose text (and icon) is wider than the room inside its
// frame.
QStringList CutButtons(const QWidget *page)
{
    QStringList cut;
    for (const QAbstractButton *b : page->findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(page) || b->text().isEmpty())
            continue;
        int needs = b->sizeHint().width();
        int room = b->width();
        if (qobject_cast<const QPushButton *>(b)) {
            needs = b->fontMetrics().horizontalAdvance(b->text()) + (b->icon().isNull() ? 0 : b->iconSize().width() + 4);
            room -= 2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        }
        if (needs > room)
            cut << QStringLiteral("%1 \"%2\" needs %3 of %4").arg(b->objectName(), b->text()).arg(needs).arg(room);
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

// What a technician works with or reads: buttons and boxes, fields, sliders, progress bars, text
// and chart views, and captions with a text. The parts inside one of these (a spin box's field, a
// text view's scroll bars) are not counted on their own.
bool IsControl(const QWidget *w)
{
    if (auto *l = qobject_cast<const QLabel *>(w))
        return !l->text().isEmpty();
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
           || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QProgressBar *>(w)
           || (qobject_cast<const QAbstractSlider *>(w) && !qobject_cast<const QScrollBar *>(w))
           || (qobject_cast<const QAbstractScrollArea *>(w) && !qobject_cast<const QScrollArea *>(w));
}

bool InsideControl(const QWidget *w, const QWidget *top)
{
    for (const QWidget *p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (IsControl(p) && !qobject_cast<const QLabel *>(p))
            return true;
    return false;
}

// Scrolls every scroll area that holds the widget, the innermost first, until as much of the
// widget as that area can show is in view. Returns that part, in the widget's coordinates.
QRect ScrollIntoView(QWidget *w, const QWidget *top)
{
    QList<QScrollArea *> areas;
    for (QWidget *p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (auto *a = qobject_cast<QScrollArea *>(p))
            areas << a;
    const QRect part(QPoint(0, 0), areas.isEmpty() ? w->size() : w->size().boundedTo(areas.first()->viewport()->size()));
    for (QScrollArea *a : areas) {
        if (!a->widget() || !a->widget()->isAncestorOf(w))
            continue;
        const QRect r(w->mapTo(a->widget(), part.topLeft()), part.size());
        const QRect view(-a->widget()->pos(), a->viewport()->size());
        const auto shift = [](int lo, int hi, int viewLo, int viewHi) {
            if (hi > viewHi)
                return std::min(hi - viewHi, lo - viewLo);
            return lo < viewLo ? lo - viewLo : 0;
        };
        a->horizontalScrollBar()->setValue(a->horizontalScrollBar()->value() + shift(r.left(), r.right(), view.left(), view.right()));
        a->verticalScrollBar()->setValue(a->verticalScrollBar()->value() + shift(r.top(), r.bottom(), view.top(), view.bottom()));
    }
    return part;
}

// Whether that part of the widget lies in the window, uncovered: clipped by nothing above it, and
// the widget (or a part of it) is what a click at its middle and near its corners meets.
bool InWindow(QWidget *w, const QRect &part)
{
    // The part of it that every widget above it, up to the window, leaves uncut.
    QRect shown = part;
    QPoint offset;
    for (const QWidget *c = w; !c->isWindow(); c = c->parentWidget()) {
        if (!c->isVisible())
            return false;
        offset += c->pos();
        shown &= QRect(-offset, c->parentWidget()->size());
    }
    if (shown != part)
        return false;
    QWidget *window = w->window();
    const QRect inner = part.adjusted(1, 1, -1, -1);
    for (const QPoint &p : {part.center(), inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight()}) {
        QWidget *hit = window->childAt(w->mapTo(window, p));
        if (hit != w && !w->isAncestorOf(hit))
            return false;
    }
    return true;
}

QString Describe(const QWidget *w, const QRect &part)
{
    const QPoint at = w->mapTo(w->window(), part.topLeft());
    return QStringLiteral("%1 (%2) in %3: %4x%5 at %6,%7 of the window %8x%9")
        .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()),
             w->parentWidget() ? w->parentWidget()->objectName() : QString())
        .arg(part.width()).arg(part.height()).arg(at.x()).arg(at.y())
        .arg(w->window()->width()).arg(w->window()->height());
}

// The controls of a page that cannot be brought into the window.
QStringList Unreachable(QWidget *page)
{
    QStringList out;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(page) || !IsControl(w) || InsideControl(w, page))
            continue;
        const QRect part = ScrollIntoView(w, page->window());
        if (part.isEmpty() || !InWindow(w, part))
            out << Describe(w, part);
    }
    return out;
}

// The toolbar's actions that can be reached neither on the bar nor behind its extension button.
QStringList UnreachableActions(QToolBar *bar)
{
    QStringList out;
    QWidget *more = bar->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button"));
    const bool moreShown = more && more->isVisible() && InWindow(more, more->rect());
    for (QAction *a : bar->actions()) {
        if (!a->isVisible() || a->isSeparator())
            continue;
        QWidget *b = bar->widgetForAction(a);
        if (!(b && b->isVisible() && InWindow(b, b->rect())) && !moreShown)
            out << a->objectName();
    }
    return out;
}

} // namespace

class TestPagesReadable : public QObject
{
    Q_OBJECT

    // Each hidden option that changes a form: the service page's second page (dual control, the
    // extension battery or both), the update page's battery labels and extra targets, and the
    // toolbar's "1st", "2nd" and jump actions. (The Cadmer jump target is left out: it sets the
    // adapter to 125 kbit/s, where the demo bike does not answer.)
    static void addOptionRows(const char *size)
    {
        using namespace OptionsFile;
        QTest::addColumn<QList<int>>("flags");
        const struct {
            const char *name;
            QList<int> flags;
        } rows[] = {
            {"plain", {}},
            {"dual_battery", {DualBms}},
            {"dual_control", {DualControl}},
            {"dual_control_and_battery", {DualControl, DualBms}},
            {"old_battery_and_targets", {IspK9K47, Isp2, OldBms, VelkDisplay, IspPask, JumpKvo}},
            {"every_option", {IspK9K47, Isp2, OldBms, VelkDisplay, IspPask, DualControl, DualBms, JumpKvo}},
        };
        for (const auto &r : rows)
            QTest::newRow(qPrintable(QStringLiteral("%1_%2").arg(QLatin1String(size), QLatin1String(r.name)))) << r.flags;
    }

    void check(const QSize &size)
    {
        QFETCH(QList<int>, flags);
        testsupport::ProgramBench b;
        QVERIFY(b.Build(sim::Generation::New, size, flags));
        QVERIFY(b.Connect());
        for (QWidget *x : {b.w->centralWidget(), (QWidget*)b.w->GetAnimationTitle(), b.w->findChild<QWidget*>("widget_2"), (QWidget*)b.Stack(), b.w->findChild<QWidget*>("toolBar"), b.w->findChild<QWidget*>("menuBar"), b.w->findChild<QWidget*>("statusEdit")})
            qWarning() << "GEOM" << x->objectName() << x->mapTo(b.w.get(), QPoint()) << x->size() << x->minimumSize();
        const QStringList actions = UnreachableActions(b.w->findChild<QToolBar *>(QStringLiteral("toolBar")));
        QVERIFY2(actions.isEmpty(), qPrintable(actions.join("\n")));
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
            const QStringList cut = CutFields(page) + CutCaptions(page) + CutButtons(page);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join("\n")));
            const QStringList out = OutOfFrames(page);
            QVERIFY2(out.isEmpty(), qPrintable(out.join("\n")));
            const QStringList unreachable = Unreachable(page);
            for (const QString &u : unreachable)
                qWarning().noquote() << "out of reach:" << u;
            QVERIFY2(unreachable.isEmpty(),
                     qPrintable(QStringLiteral("%1 controls of %2 out of reach").arg(unreachable.size()).arg(page->objectName())));
        }
    }

private slots:
    void init() { ResetProcessValues(); }
    void cleanup() { Seams::ResetAll(); }

    void atFullSize_data() { addOptionRows("full"); }
    void atFullSize() { check(QSize(1600, 1000)); }
    void atMinimumSize_data() { addOptionRows("min"); }
    void atMinimumSize() { check(QSize()); }
};

QTEST_MAIN(TestPagesReadable)
#include "tst_pagesreadable.moc"
