// The page classes as the page stack and the shell see them: each is a
// BaseContentWidgets with the operations the shell and the stack call. Their own issues fill them; for now
// nothing they do sends a command.
#include "BasicSettingWidget.h"
#include "BikeAssistanceWidget.h"
#include "RidingFeelingWidget.h"
#include "ServiceWidget.h"
#include "UpdateWidget.h"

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
} // namespace

class TestPageSkeletons : public QObject
{
    Q_OBJECT
private slots:
    void pages_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("keepsDongle");
        QTest::addColumn<QStringList>("methods");
        const QStringList common = {"GetResoveByte(QByteArray)", "GetUpdateDataByteToView(bool)",
                                    "GetDongleFWByte(QByteArray)", "GetUpdateFinishState(QByteArray)",
                                    "PostWriteWithStr(QString)", "PostWriteWithStrOneParam(QString,QByteArray)",
                                    "PostReConnectWithDongle(QString,QByteArray)", "PostWriteByte(QByteArray)",
                                    "CheckPermissionLevel(QWidget*)", "CheckWidgetHide(QWidget*)"};
        QTest::newRow("basic") << "BasicSettingWidget" << "" << false << common;
        QTest::newRow("assistance") << "BikeAssistanceWidget" << "" << false << common;
        QTest::newRow("riding") << "RidingFeelingWidget" << "" << false << common;
        QTest::newRow("update") << "UpdateWidget" << "Update" << true
                                << (QStringList(common) << "GetVelkUpdateToView(QString,QByteArray)"
                                                        << "PostUpdateByte(QByteArray)"
                                                        << "PostUpdateVelkByte(QByteArray,QByteArray)");
        QTest::newRow("service") << "ServiceWidget" << "Service" << true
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
        QFETCH(bool, keepsDongle);
        QFETCH(QStringList, methods);

        auto page = makePage(cls);
        QCOMPARE(page->objectName(), cls);
        QCOMPARE(QString(page->metaObject()->className()), cls);
        QCOMPARE(page->GetName(), name);
        for (const QString &m : methods)
            QVERIFY2(hasMethod(page->metaObject(), qPrintable(m)), qPrintable(m));

        QSignalSpy a(page.get(), &BaseContentWidgets::PostWriteWithStr);
        QSignalSpy b(page.get(), &BaseContentWidgets::PostWriteWithStrOneParam);
        QSignalSpy c(page.get(), &BaseContentWidgets::PostWriteByte);
        QSignalSpy d(page.get(), &BaseContentWidgets::PostReConnectWithDongle);
        Dongle *dongle = reinterpret_cast<Dongle *>(quintptr(0x3000));
        page->InitPage();
        page->ResetPage();
        page->SetDongle(dongle);
        page->EnterPage();
        page->LeavePage();
        page->ReadAllGroups();
        page->WriteAllGroups();
        page->GetConfigData(nullptr, QString());
        page->SetConfigData("{\"A\":{},\"B\":{},\"C\":{}}");
        page->GetResoveByte(QByteArray(12, 0));
        QVERIFY(page->CheckAllGroups());
        QCOMPARE(a.count() + b.count() + c.count() + d.count(), 0);
        QCOMPARE(page->GetDongle() == dongle, keepsDongle);
    }

    void optionalWidgets()
    {
        ServiceWidget service;
        service.SetJumpButtonVisible(true);
        RidingFeelingWidget riding;
        riding.SetBrakeGroupVisible(true);
        UpdateWidget update;
        update.GetVelkUpdateToView("Start", QByteArray(4, 0));
        service.GetResoveByteFull(QByteArray(12, 0), QByteArray(20, 0));
    }
};

QTEST_MAIN(TestPageSkeletons)
#include "tst_pageskeletons.moc"
