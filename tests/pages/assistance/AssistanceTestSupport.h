#pragma once
// A Bike assistance page as its tests drive it: set up as the page stack does, with the made-up
// installation, no pauses, every box recorded, and every command it sends recorded as one line
// ("name" or "name AA BB ..").

#include "BikeAssistanceWidget.h"
#include "DialogScripts.h"
#include "InstallationFile.h"
#include "LineEditLimit.h"
#include "ReplyRecord.h"
#include "Seams.h"
#include "UnitAssistance.h"

#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace assisttest {

inline QByteArray Hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }
inline QByteArray Record(quint32 id, const char *data) { return ReplyRecord::Make(id, Hex(data)); }

// The demo bike's five basic-mode answers (speed limit 25 km/h each).
inline QList<QByteArray> DemoModeRecords()
{
    return {Record(0x153, "05 19 0A 0C 0F 19 00 00"), Record(0x154, "05 19 14 18 1E 19 00 00"),
            Record(0x155, "05 19 1E 24 2D 19 00 00"), Record(0x156, "05 19 28 30 3C 19 00 00"),
            Record(0x157, "05 19 32 3C 4B 19 00 00")};
}

struct PageFixture {
    QTemporaryDir dir;
    testsupport::BoxRecorder boxes;
    std::unique_ptr<BikeAssistanceWidget> page = std::make_unique<BikeAssistanceWidget>();
    QStringList sent;

    explicit PageFixture(const QStringList &settings = testsupport::AllSettings())
    {
        Seams::SetPauseFunction([](int) {});
        testsupport::LoadSettings(dir.filePath("torvane.ini"), settings);
        QObject::connect(page.get(), &BaseContentWidgets::PostWriteWithStr, [this](QString name) { sent << name; });
        QObject::connect(page.get(), &BaseContentWidgets::PostWriteWithStrOneParam, [this](QString name, QByteArray p) {
            sent << name + " " + QString::fromLatin1(p.toHex(' ').toUpper());
        });
        page->InitPage();
    }
    ~PageFixture() { Seams::ResetAll(); }

    LineEditLimit *Edit(const QString &name) const { return page->findChild<LineEditLimit *>(name); }
    QPushButton *Button(const QString &name) const { return page->findChild<QPushButton *>(name); }
    UnitAssistance *Unit() const { return page->findChild<UnitAssistance *>("mode6Widget"); }
    QString Text(const QString &name) const { return Edit(name)->text(); }
    void Set(const QString &name, const QString &text) const { Edit(name)->setText(text); }
    void Feed(const QByteArray &record) const { page->GetResoveByte(record); }
    void FeedAll(const QList<QByteArray> &records) const
    {
        for (const QByteArray &r : records)
            page->GetResoveByte(r);
    }
    QStringList BoxTexts() const
    {
        QStringList out;
        for (const auto &box : boxes.boxes)
            out << box.title + ": " + box.text;
        return out;
    }
    // Every edit of the page with valid values, all modes read: the page's writes pass their checks.
    void FillValid() const
    {
        FeedAll(DemoModeRecords());
        const QStringList iph = {"20", "25", "30", "35", "40"};
        for (int m = 1; m <= 5; ++m)
            Set(QString("mode%1iphLimit").arg(m), iph.at(m - 1));
        Set("regen_soc_edit", "47");
        Set("regen_voltage_edit", "32.05");
        for (int m = 1; m <= 5; ++m) {
            Set(QString("regen_mode%1_edit").arg(m), "0");
            Set(QString("mode%1RegEdit").arg(m), QString::number(10 * m));
        }
        Set("remain_time_edit", "300");
        Set("remain_distance_edit", "100");
        Set("remain_mode1_edit", "400");
        Set("remain_mode2_edit", "300");
        Set("remain_mode3_edit", "200");
        Set("remain_mode4_edit", "155");
        const QStringList curve = {"5", "25", "15", "10", "0"};
        for (int i = 0; i < 5; ++i)
            Unit()->GetEditList().at(i)->setText(curve.at(i));
    }
};

} // namespace assisttest
