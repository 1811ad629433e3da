// Checks every content page must pass, whatever its own issue fills in: what the shell and the
// adapter facade reach it by (class, object name, page name, the signals and slots they connect by
// signature), and that the page survives its life cycle without an adapter: constructed, InitPage
// twice, entered and left with no facade, fed short and unknown reply records and files that are
// no configuration, without a crash, a box, a file dialog or a URL. The configuration hand-over
// goes only to the page's own section, as JSON text of one object.
#include "BaseDongle.h"
#include "BasicSettingWidget.h"
#include "BikeAssistanceWidget.h"
#include "ConfigHandOver.h"
#include "DialogScripts.h"
#include "Globals.h"
#include "InstallationFile.h"
#include "RidingFeelingWidget.h"
#include "Seams.h"
#include "ServiceWidget.h"
#include "TempWorkDir.h"
#include "UpdateWidget.h"

#include <QJsonDocument>
#include <QMetaObject>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {
std::unique_ptr<BaseContentWidgets> makePage(const QString &cls)
{
    if (cls == "BasicSettingWidget") return std::make_unique<BasicSettingWidget>();
    if (cls == "BikeAssistanceWidget") return std::make_unique<BikeAssistanceWidget>();
    if (cls == "RidingFeelingWidget") return std::make_unique<RidingFeelingWidget>();
    if (cls == "UpdateWidget") return std::make_unique<UpdateWidget>();
    return std::make_unique<ServiceWidget>();
}

bool hasMethod(const QMetaObject *mo, const char *signature)
{
    return mo->indexOfMethod(QMetaObject::normalizedSignature(signature).constData()) >= 0;
}

// Records what a page hands in, by section.
struct HandOver : ConfigHandOver {
    QStringList sections;
    QList<QByteArray> texts;
    void GetBasicSettingConfig(QByteArray json) override { sections << "A"; texts << json; }
    void GetBikeAssistanceConfig(QByteArray json) override { sections << "B"; texts << json; }
    void GetRidingFeelingConfig(QByteArray json) override { sections << "C"; texts << json; }
};

// Everything a page may reach outside itself, stood in for: no box is shown, no dialog opened, no
// URL handed on, no pause slept.
struct Outside {
    testsupport::TempWorkDir wd;
    testsupport::BoxRecorder boxes;
    testsupport::FileDialogScript dialogs;
    testsupport::UrlRecorder urls;
    Outside()
    {
        Seams::SetPauseFunction([](int) {});
        Seams::SetSoundPlayer([](const QString &) {});
        testsupport::LoadSettings(wd.filePath("torvane.ini"), testsupport::AllSettings());
    }
    ~Outside() { Seams::ResetAll(); }
    QString Seen() const
    {
        return QStringLiteral("boxes %1, dialogs %2, urls %3")
            .arg(boxes.Titles().join('|'))
            .arg(dialogs.requests.size())
            .arg(urls.urls.size());
    }
};
} // namespace

class TestPageSkeletons : public QObject
{
    Q_OBJECT
private slots:
    void init() { BravikMode = false; }

    void pages_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("section");     // its section of the configuration file
        QTest::addColumn<bool>("keepsDongle");
        QTest::addColumn<QStringList>("methods"); // what the facade and the shell connect by signature
        const QStringList common = {"GetResoveByte(QByteArray)", "GetUpdateDataByteToView(bool)",
                                    "GetDongleFWByte(QByteArray)", "GetUpdateFinishState(QByteArray)",
                                    "PostWriteWithStr(QString)", "PostWriteWithStrOneParam(QString,QByteArray)",
                                    "PostReConnectWithDongle(QString,QByteArray)", "PostWriteByte(QByteArray)",
                                    "CheckPermissionLevel(QWidget*)", "CheckWidgetHide(QWidget*)"};
        QTest::newRow("basic") << "BasicSettingWidget" << "" << "A" << false << common;
        QTest::newRow("assistance") << "BikeAssistanceWidget" << "" << "B" << false << common;
        QTest::newRow("riding") << "RidingFeelingWidget" << "" << "C" << false << common;
        QTest::newRow("update") << "UpdateWidget" << "Update" << "" << true
                                << (QStringList(common) << "GetVelkUpdateToView(QString,QByteArray)"
                                                        << "PostUpdateByte(QByteArray)"
                                                        << "PostUpdateVelkByte(QByteArray,QByteArray)");
        QTest::newRow("service") << "ServiceWidget" << "Service" << "" << true
                                 << (QStringList(common) << "GetResoveByteFull(QByteArray,QByteArray)"
                                                         << "PostStartByteUnit(QString,BaseContentWidgets*)"
                                                         << "GetWriteByte(QByteArray)" << "GetWriteWithStr(QString)"
                                                         << "GetWriteWithStrOneParam(QString,QByteArray)"
                                                         << "GetReConnectWithDongle(QString,QByteArray)");
    }

    void pages()
    {
        QFETCH(QString, cls);
        QFETCH(QString, name);
        QFETCH(QString, section);
        QFETCH(bool, keepsDongle);
        QFETCH(QStringList, methods);

        Outside outside;
        auto page = makePage(cls);
        QCOMPARE(page->objectName(), cls);
        QCOMPARE(QString(page->metaObject()->className()), cls);
        QCOMPARE(page->GetName(), name);
        for (const QString &m : methods)
            QVERIFY2(hasMethod(page->metaObject(), qPrintable(m)), qPrintable(m));

        // The stack calls InitPage once; a second call must not break the page either.
        page->InitPage();
        page->InitPage();
        page->ResetPage();

        // No adapter yet: the facade is null.
        page->SetDongle(nullptr);
        QVERIFY(page->GetDongle() == nullptr);
        page->EnterPage();
        page->LeavePage();
        page->EnterPage();
        page->LeavePage();

        // Records that are short, empty or of identifiers no page owns are dropped.
        for (const QByteArray &record : {QByteArray(), QByteArray(3, '\x14'), QByteArray(11, '\0'),
                                         QByteArray(12, '\0'), QByteArray::fromHex("0000077700112233445566778899")})
            page->GetResoveByte(record);

        // Load texts that are no configuration (or lack the section) change nothing and say nothing.
        for (const QString &text : {QString(), QString("not json"), QString("[1,2]"), QString(R"({"A":5,"B":[],"C":"x"})")})
            page->SetConfigData(text);

        HandOver handOver;
        page->GetConfigData(&handOver, QString());
        QVERIFY2(handOver.sections.size() <= 1, qPrintable(handOver.sections.join(',')));
        if (!handOver.sections.isEmpty()) {
            QCOMPARE(handOver.sections.at(0), section);
            QVERIFY2(QJsonDocument::fromJson(handOver.texts.at(0)).isObject(), handOver.texts.at(0).constData());
        }

        // With a facade: the update and service pages keep it, the settings pages do not.
        BaseDongle facade;
        page->SetDongle(&facade);
        QCOMPARE(page->GetDongle() == &facade, keepsDongle);
        page->ResetPage();
        QVERIFY2(outside.boxes.boxes.isEmpty() && outside.dialogs.requests.isEmpty() && outside.urls.urls.isEmpty(),
                 qPrintable(outside.Seen()));
    }

    void optionalWidgets()
    {
        Outside outside;
        ServiceWidget service;
        service.InitPage();
        service.SetJumpButtonVisible(true);
        service.SetJumpButtonVisible(false);
        RidingFeelingWidget riding;
        riding.InitPage();
        riding.SetBrakeGroupVisible(true);
        riding.SetBrakeGroupVisible(false);
        // Short frames and short display-update data are dropped.
        service.GetResoveByteFull(QByteArray(), QByteArray());
        service.GetResoveByteFull(QByteArray(12, '\0'), QByteArray(5, '\0'));
        UpdateWidget update;
        update.InitPage();
        update.GetVelkUpdateToView("Start", QByteArray(2, '\0'));
        update.GetVelkUpdateToView("Chunk", QByteArray());
        QVERIFY2(outside.boxes.boxes.isEmpty(), qPrintable(outside.Seen()));
    }
};

QTEST_MAIN(TestPageSkeletons)
#include "tst_pageskeletons.moc"
