#pragma once
// The bench of the update page's end-to-end tests: the whole program (main window, adapter facade,
// protocol object on its worker thread, real serial-port code) connected to the simulated demo bike
// with the transfer targets of the simulator, driven through the update page as a technician would:
// choose a kind, load a file, press Start.

#include "AlgorithmEncDec.h"
#include "BaseDispatch.h"
#include "BaseProtocal.h"
#include "ManageProtocal.h"
#include "ProgramBench.h"
#include "ReplyRecord.h"
#include "UpdateWidget.h"

#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

namespace updatesim {

// Made-up values of the test installation file (tests/support/InstallationFile.h).
inline const QByteArray MakerTag = "TAGT";
inline const QByteArray DisplayStart = QByteArray::fromHex("1112131415161718");
inline const QByteArray DisplayEnd = QByteArray::fromHex("2122232425262728");

inline const QString SuccessBox = QStringLiteral("Update is successful and will reconnected");

// The image as the technician's ".m2_bin" file holds it, encrypted with the installation's public
// key; empty when the key cannot be loaded or the image not encrypted.
inline QByteArray Encrypted(const QByteArray &plain)
{
    AlgorithmEncDec rsa;
    QByteArray out;
    if (!rsa.LoadPublicKey() || !rsa.EncryptImage(plain, &out))
        return QByteArray();
    return out;
}

// An image of n bytes with a version's 8 bytes at an offset.
inline QByteArray Image(int n, int versionAt = -1, const QByteArray &version = "01020315")
{
    QByteArray b(n, '\0');
    quint32 x = quint32(n) * 2654435761u;
    for (int i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = char(x >> 16);
    }
    if (versionAt >= 0)
        b.replace(versionAt, 8, version);
    return b;
}

class Bench : public testsupport::ProgramBench
{
public:
    UpdateWidget *page = nullptr;

    // The program at a user level (1: update and service pages; 0: all five) on the demo bike, with
    // the options file's flags.
    bool Build(sim::Generation generation, const QList<int> &flags = {}, int level = 1)
    {
        if (!ProgramBench::Build(generation, QSize(1600, 1000), flags, level))
            return false;
        page = w->findChild<UpdateWidget *>();
        return page != nullptr;
    }

    template <typename T = QWidget> T *Get(const char *name) const { return page->findChild<T *>(QLatin1String(name)); }

    // A click on the radio's indicator.
    void Choose(const char *radio) const
    {
        QWidget *r = Get(radio);
        QTest::mouseClick(r, Qt::LeftButton, Qt::NoModifier, QPoint(6, r->height() / 2));
    }
    bool Load(const QString &name, const QByteArray &content)
    {
        if (!wd.write(name, content))
            return false;
        testsupport::FileDialogScript dialogs({wd.filePath(name)});
        QTest::mousePress(Get("fileLine"), Qt::LeftButton);
        return dialogs.requests.size() == 1 && !page->LoadedImage().isEmpty();
    }
    void Start() const { QTest::mouseClick(Get("StartUpdateBtn"), Qt::LeftButton); }
    QString Log() const { return Get<QTextEdit>("functionInfoText")->toPlainText(); }
    // How long a test waits for a run, or a step of it, to come: a whole run of a small image takes
    // about 8 s in a release build, and over 30 s under the sanitizers on a loaded machine. A run that
    // hangs fails all the same.
    static constexpr int RunWaitMs = 120000;

    // The run has ended (finish, error or time-out).
    bool WaitEnd(int ms = RunWaitMs) const
    {
        return QTest::qWaitFor([this] { return !page->RunActive(); }, ms);
    }

    // Caps the router's own waits, so that its report of a stalled step comes within the test's time.
    void LimitRouterWaits(int ms) const
    {
        QMetaObject::invokeMethod(Router(), "LimitStepTime", Qt::QueuedConnection, Q_ARG(int, ms));
    }

    // Frames the program sent to a CAN identifier (new adapter), from the simulator's capture.
    int SentTo(quint32 id) const
    {
        int n = 0;
        for (const sim::WireFrame &frame : f->BusCommands())
            n += frame.id == id;
        return n;
    }

    // Frames the simulator received that match.
    template <typename Match> int Received(Match match) const
    {
        int n = 0;
        for (const QByteArray &raw : f->sim().Frames(sim::CaptureKind::Received))
            n += match(sim::Decode(f->sim().generation(), raw)) ? 1 : 0;
        return n;
    }
};

} // namespace updatesim
