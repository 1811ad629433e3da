#pragma once
// A riding-feel page set up as the page stack sets it up, with everything outside it stood in for:
// the test installation loaded (write_general 71, write_filter_ratio 75), no pauses slept, every box
// recorded. The page's commands are recorded as "name" (reads) or "name:hex bytes" (writes).

#include "ConfigHandOver.h"
#include "DialogScripts.h"
#include "InstallationFile.h"
#include "ReplyRecord.h"
#include "RidingFeelingWidget.h"
#include "Seams.h"
#include "TempWorkDir.h"
#include "ui_RidingFeelingWidget.h"

#include <QStringList>

namespace ridingtest {

inline QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

struct HandOver : ConfigHandOver {
    QList<QByteArray> riding;
    void GetBasicSettingConfig(QByteArray) override {}
    void GetBikeAssistanceConfig(QByteArray) override {}
    void GetRidingFeelingConfig(QByteArray json) override { riding << json; }
};

struct Rig {
    testsupport::TempWorkDir wd;
    testsupport::BoxRecorder boxes;
    RidingFeelingWidget page;
    Ui::RidingFeelingWidget &ui;
    QStringList sent;

    explicit Rig(const QStringList &installation = testsupport::AllSettings())
        : ui(*page.Form())
    {
        testsupport::LoadSettings(wd.filePath("torvane.ini"), installation);
        Seams::SetPauseFunction([](int) {});
        QObject::connect(&page, &BaseContentWidgets::PostWriteWithStr, [this](QString name) { sent << name; });
        QObject::connect(&page, &BaseContentWidgets::PostWriteWithStrOneParam, [this](QString name, QByteArray p) {
            sent << name + ":" + QString::fromLatin1(p.toHex(' '));
        });
        page.InitPage();
    }
    ~Rig() { Seams::SetPauseFunction({}); }

    void Reply(quint32 id, const char *hex) { page.GetResoveByte(ReplyRecord::Make(id, Hex(hex))); }

    LineEditLimit *Edit(const QString &name) const { return page.findChild<LineEditLimit *>(name); }
    QString Text(const QString &name) const { return Edit(name)->text(); }
    bool Red(const QString &name) const { return Edit(name)->LimitState() == 0; }

    // The writes sent (names with their payloads), reads left out.
    QStringList Writes() const
    {
        QStringList out;
        for (const QString &s : sent)
            if (s.contains(':'))
                out << s;
        return out;
    }
};

// The demo bike's answers, as a full read receives them.
inline void FillFromDemoBike(Rig &r, const char *sensors = "01 04 01 02")
{
    r.page.ReadAllGroups();
    r.Reply(0x1AF, sensors);
    r.Reply(0x1A8, "00 00 8F 02");
    r.Reply(0x1A6, "66 0E 9A 01 52 00 99 09"); // absorbed
    r.Reply(0x1A6, "66 0E 9A 01 52 00 99 09");
    r.Reply(0x1A7, "00 00 00 00 0C 64");
    r.Reply(0x1F8, "B6 03");
    r.Reply(0x171, "14");
    r.Reply(0x16F, "C8 00");
    r.Reply(0x16B, "E0 2E 23 00 73 00");
    r.Reply(0x1A2, "00 00 B8 02");
    r.Reply(0x1A0, "70 0D 8F 02 A4 00 99 09");
    r.Reply(0x1A1, "00 00 00 00 00 64");
    r.Reply(0x21A, "04 29 7E 04");
    r.Reply(0x212, "00 00 E1 02");
    r.Reply(0x210, "70 0D 8F 02 A4 00 99 09");
    r.Reply(0x211, "E1 02 00 00 00 64");
    r.Reply(0x175, "08 02 E0 01 0A 14 1E");
}

} // namespace ridingtest
