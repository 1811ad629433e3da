#pragma once
// The content pages fed what the adapter and the user's files bring: arbitrary reply records of the
// identifiers routed to the page (and of others), short records, page changes, "Read all" and
// "Write all" in between; and arbitrary configuration sections. Shared by the fuzz_page_* and
// fuzz_section_* targets.
//
// Invariants: nothing the page does reaches outside it (no box is shown, no file dialog opened:
// the seams answer for the user); every command the page sends exists in the catalogue for the new
// adapter and builds a well-formed frame with the parameter given; every raw frame it writes is
// well formed.

#include "BaseContentWidgets.h"
#include "BaseDongle.h"
#include "ConfigHandOver.h"
#include "Frames.h"
#include "FuzzSupport.h"
#include "Globals.h"
#include "InvokeProtocal.h"
#include "NamedCommand.h"
#include "ReplyRecord.h"
#include "RoutingTable.h"
#include "Seams.h"

#include <QAbstractButton>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <optional>

namespace pagefuzz {

inline QString Hex(const QByteArray &b) { return QString::fromLatin1(b.toHex(' ')); }

// The process's stand-ins for everything outside the page, made once: the working directory is a
// private folder with the test installation, every box is answered with its first button (a page
// must not hang on one), every file dialog is cancelled, no URL is opened, no pause slept.
inline void SetUpOutside()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    fuzz::EnsureApplication(true);
    fuzz::LoadTestInstallation();
    QDir::setCurrent(QFileInfo(fuzz::ScratchPath(QStringLiteral("torvane.ini"))).absolutePath());
    Seams::SetPauseFunction([](int) {});
    Seams::SetSoundPlayer([](const QString &) {});
    Seams::SetMessageBoxRunner([](QMessageBox &box) -> QAbstractButton * {
        const auto buttons = box.buttons();
        return buttons.isEmpty() ? nullptr : buttons.first();
    });
    Seams::SetFileDialogChooser([](const Seams::FileDialogRequest &) { return QString(); });
    Seams::SetUrlOpener([](const QUrl &) { return false; });
}

// Checks what a page sends, as the new adapter's protocol object would build it.
inline void CheckNamedCommand(const QString &name, const QByteArray *parameter)
{
    // The new adapter's protocol object drops these two reads on purpose.
    if (name == QLatin1String("InitialRDPeriodicalFrame") || name == QLatin1String("InitialRDWarrning"))
        return;
    const QStringList parts = name.split(QLatin1Char('-'));
    FUZZ_CHECK(parts.size() == 1 || (parts.size() == 2 && parts[1] == QLatin1String("BRAVIK")),
               QStringLiteral("command name \"%1\"").arg(name));
    const QString method = parts[0] + QLatin1String("20");
    FUZZ_CHECK(CommandMethodExists(method, parameter != nullptr),
               QStringLiteral("command %1 %2 a parameter does not exist").arg(method, parameter ? "with" : "without"));
    const QByteArray frame = parameter ? BuildFrameByMethod(method, *parameter) : BuildFrameByMethod(method);
    FUZZ_CHECK(fuzz::IsWellFormedFrame(frame, Frames::Length20),
               QStringLiteral("command %1 (%2) builds %3").arg(method, parameter ? Hex(*parameter) : QString(), Hex(frame)));
}

// Watches a page's sending signals for the whole of one input.
class SendCheck
{
public:
    explicit SendCheck(BaseContentWidgets *page)
    {
        connections << QObject::connect(page, &BaseContentWidgets::PostWriteWithStr, [this](QString name) {
            CheckNamedCommand(name, nullptr);
            ++sent;
        });
        connections << QObject::connect(page, &BaseContentWidgets::PostWriteWithStrOneParam, [this](QString name, QByteArray parameter) {
            CheckNamedCommand(name, &parameter);
            ++sent;
        });
        connections << QObject::connect(page, &BaseContentWidgets::PostWriteByte, [this](QByteArray frame) {
            FUZZ_CHECK(fuzz::IsWellFormedFrame(frame, Frames::Length20), QStringLiteral("raw frame %1").arg(Hex(frame)));
            ++sent;
        });
    }
    // The page outlives the check.
    ~SendCheck()
    {
        for (const QMetaObject::Connection &c : qAsConst(connections))
            QObject::disconnect(c);
    }
    SendCheck(const SendCheck &) = delete;
    SendCheck &operator=(const SendCheck &) = delete;
    int sent = 0;

private:
    QList<QMetaObject::Connection> connections;
};

// One page for the whole run: making a page costs far more than running an input. Each input starts
// with the page initialised and reset as the program does it (InitPage, ResetPage), and ends with the
// page left, so that no timer of one input runs into the next.
template <typename Page> Page &OnePage()
{
    static Page *page = [] {
        auto *p = new Page;
        p->InitPage();
        return p;
    }();
    return *page;
}

// The identifiers the router hands to the receiver, in both forms.
inline QList<quint32> RoutedTo(quint8 receiver)
{
    QList<quint32> ids;
    for (const Routing::Row &row : Routing::NewAdapterRows()) {
        if (!((row.always | row.gated) & receiver))
            continue;
        for (quint32 id : row.ids) {
            ids << id;
            if (row.twin != Routing::Twin::None)
                ids << Routing::TwinOf(id, row.twin);
        }
    }
    return ids;
}

// The record of a reply as the router makes it, and the whole frame it came in.
inline QByteArray FrameOf(const QByteArray &record)
{
    QByteArray f = Frames::Envelope(Frames::Length20, 0x11);
    f[2] = 0x01;
    f.replace(4, 4, record.left(4));
    f.replace(8, 8, record.mid(4, 8));
    f[16] = 0x08;
    Frames::Seal(f);
    return f;
}

// The page's texts stay texts a form can show: a decoder that formats without bound shows here.
inline void CheckTexts(QWidget *page)
{
    for (const QLineEdit *edit : page->findChildren<QLineEdit *>())
        FUZZ_CHECK(edit->text().size() <= 256, QStringLiteral("%1 shows %2 characters").arg(edit->objectName()).arg(edit->text().size()));
}

// Runs one input of a decoder target. deliver hands a record (and its frame) to the page; extra
// runs the target's own events (extraOps of them, numbered from 0).
//
// Input: byte 0 is the target's; then events, each chosen by one byte:
//   0-9   a record of an identifier routed to the page (next byte picks it), 8 data bytes
//   10    a record of any identifier (4 bytes), 8 data bytes
//   11    a record of fewer than 12 bytes (next byte: length)
//   12    the page is entered, 13 left
//   14    "Read all", 15 "Write all"
//   16... the target's own events
template <typename Deliver, typename Extra>
void RunDecoder(BaseContentWidgets &page, const QList<quint32> &routed, fuzz::Input &in, Deliver deliver, Extra extra,
                int extraOps)
{
    SendCheck sends(&page);
    for (int events = 0; !in.AtEnd() && events < 2048; ++events) {
        const int op = in.Below(16 + extraOps);
        if (op < 10 && !routed.isEmpty()) {
            const quint32 id = routed.at(in.Byte() % routed.size());
            deliver(ReplyRecord::Make(id, in.Take(8).leftJustified(8, '\0')));
        } else if (op <= 10) {
            deliver(ReplyRecord::Make(in.Take(4).leftJustified(4, '\0'), in.Take(8).leftJustified(8, '\0')));
        } else if (op == 11) {
            deliver(in.Take(in.Below(ReplyRecord::Length)));
        } else if (op == 12) {
            page.EnterPage();
        } else if (op == 13) {
            page.LeavePage();
        } else if (op == 14) {
            page.ReadAllGroups();
        } else if (op == 15) {
            page.WriteAllGroups();
        } else {
            extra(op - 16, in);
        }
    }
    CheckTexts(&page);
}

template <typename Deliver>
void RunDecoder(BaseContentWidgets &page, const QList<quint32> &routed, fuzz::Input &in, Deliver deliver)
{
    RunDecoder(page, routed, in, deliver, [](int, fuzz::Input &) {}, 0);
}

// --- configuration sections ---------------------------------------------------------------------

// Records what a page hands over for the file being saved.
struct HandOver : ConfigHandOver {
    QList<QPair<char, QByteArray>> given;
    void GetBasicSettingConfig(QByteArray json) override { given << qMakePair('A', json); }
    void GetBikeAssistanceConfig(QByteArray json) override { given << qMakePair('B', json); }
    void GetRidingFeelingConfig(QByteArray json) override { given << qMakePair('C', json); }
};

// The section a page hands over, as an object; checks it goes to its own section, at most once.
inline std::optional<QJsonObject> SectionOf(BaseContentWidgets &page, char section)
{
    HandOver handOver;
    page.GetConfigData(&handOver, QString());
    FUZZ_CHECK(handOver.given.size() <= 1, QStringLiteral("%1 hand-overs").arg(handOver.given.size()));
    if (handOver.given.isEmpty())
        return std::nullopt;
    FUZZ_CHECK(handOver.given.first().first == section, QStringLiteral("handed over as section %1").arg(handOver.given.first().first));
    const QJsonDocument doc = QJsonDocument::fromJson(handOver.given.first().second);
    FUZZ_CHECK(doc.isObject(), QStringLiteral("the section handed over is no JSON object"));
    return doc.object();
}

// A value the input makes in place of a template value: the value itself, another text or number,
// or a value of another type.
inline QJsonValue Mutated(const QJsonValue &value, fuzz::Input &in, int depth);

inline QJsonObject MutatedObject(const QJsonObject &object, fuzz::Input &in, int depth)
{
    QJsonObject out;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (in.AtEnd()) {
            out.insert(it.key(), it.value());
            continue;
        }
        const int choice = in.Below(8);
        if (choice == 0)
            continue;   // the key left out
        out.insert(choice == 1 ? QString::fromUtf8(in.Piece(12)) : it.key(), Mutated(it.value(), in, depth + 1));
    }
    return out;
}

inline QJsonValue Mutated(const QJsonValue &value, fuzz::Input &in, int depth)
{
    if (in.AtEnd())
        return value;
    switch (in.Below(10)) {
    case 0: case 1: case 2:
        return value.isObject() && depth < 4 ? QJsonValue(MutatedObject(value.toObject(), in, depth)) : value;
    case 3: case 4:
        return QString::fromUtf8(in.Piece(16));   // any text: digits, signs, blanks, other scripts
    case 5: {
        static const char *const texts[] = {"", "-1", "0", "1e9", "1e10", "nan", "inf", "-0", "0.29", "999999",
                                            "65535", "65536", "-32768", "4294967296", " 7 ", "1,5", "12abc"};
        return QString::fromLatin1(texts[in.Byte() % (sizeof texts / sizeof *texts)]);
    }
    case 6:
        return double(qint16(in.Word())) / (1 + in.Below(100));
    case 7:
        return QJsonValue(in.Bool());
    case 8:
        return QJsonArray{value};
    default:
        return QJsonValue();
    }
}

// Runs one input of a section target: the template section (what the page hands over after
// start-up) mutated by the input, loaded into the page, which then saves and writes. The page is
// first loaded with the template itself, so that every input starts from the same page.
//
// Invariants besides the page's own: a file of any content leaves at most one hand-over of the
// page's own section; loading what the page saved and saving again gives the same section (a load
// that keeps changing the values shows here); "Write all" after any load sends only well-formed
// commands.
inline void RunSection(BaseContentWidgets &page, char section, const QJsonObject &pattern, fuzz::Input &in)
{
    static const bool shown = [&] {
        if (qEnvironmentVariableIntValue("TORVANE_FUZZ_VERBOSE"))
            std::fprintf(stderr, "section %c as the page saves it: %s\n", section,
                         QJsonDocument(pattern).toJson(QJsonDocument::Compact).constData());
        return true;
    }();
    Q_UNUSED(shown)
    page.SetConfigData(QString::fromUtf8(QJsonDocument(QJsonObject{{QString(QLatin1Char(section)), pattern}}).toJson()));
    SendCheck sends(&page);
    const QString key = QString(QLatin1Char(section));
    const bool wholeText = in.Byte() == 0xA5;
    const QString text = wholeText ? QString::fromUtf8(in.Rest())
                                   : QString::fromUtf8(QJsonDocument(QJsonObject{{key, MutatedObject(pattern, in, 0)}}).toJson());
    if (qEnvironmentVariableIntValue("TORVANE_FUZZ_VERBOSE"))
        std::fprintf(stderr, "loaded: %s\n", qPrintable(text));
    page.SetConfigData(text);
    const std::optional<QJsonObject> saved = SectionOf(page, section);
    if (saved) {
        page.SetConfigData(QString::fromUtf8(QJsonDocument(QJsonObject{{key, *saved}}).toJson()));
        const std::optional<QJsonObject> again = SectionOf(page, section);
        FUZZ_CHECK(again && *again == *saved,
                   QStringLiteral("saved %1\nthen %2").arg(QString::fromUtf8(QJsonDocument(*saved).toJson(QJsonDocument::Compact)),
                                                          again ? QString::fromUtf8(QJsonDocument(*again).toJson(QJsonDocument::Compact)) : QString()));
    }
    page.WriteAllGroups();
    CheckTexts(&page);
}

// The whole input of a section target: the page of the section made once, and what it saves
// straight after start-up (every key of the section, each with its value) as the template.
template <typename Page> int RunSectionTarget(char section, const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    ResetProcessValues();
    Page &page = OnePage<Page>();
    static const QJsonObject pattern = SectionOf(page, section).value_or(QJsonObject());
    RunSection(page, section, pattern, in);
    return 0;
}

} // namespace pagefuzz
