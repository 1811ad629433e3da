/*
 * Gives fuzz targets a reader over the input bytes, a way to stop with a message, one-time process
 * set-up and a frame check. LoadTestInstallation writes its file through ScratchPath, and both
 * keep their state in function statics, so later calls in the same process reuse it.
 */
#include "FuzzSupport.h"

#include "InstallSettings.h"
#include "InstallationFile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void Fail(const char *file, int line, const char *condition, const QString &what)
{
    std::fprintf(stderr, "\nINVARIANT BROKEN at %s:%d: %s\n  %s\n", file, line, condition, qPrintable(what));
    std::fflush(stderr);
    std::abort();
}

quint8 Input::Byte()
{
    return pos < bytes.size() ? quint8(bytes.at(pos++)) : 0;
}

quint16 Input::Word()
{
    // Read in its own statement, because the operands of | have no fixed evaluation order; 01 2C
    // gives 300.
    const quint16 hi = Byte();
    return quint16(hi << 8 | Byte());
}

QByteArray Input::Take(int n)
{
    // mid takes a negative length as the whole rest, so it is raised to zero.
    const QByteArray piece = bytes.mid(pos, qMax(0, n));
    pos += piece.size();
    return piece;
}

QByteArray Input::Piece(int maxLength)
{
    // The added one makes maxLength itself reachable: 300 with a maximum of 255 gives 300 % 256 =
    // 44.
    return Take(int(Word()) % (maxLength + 1));
}

QByteArray Input::Rest()
{
    return Take(Remaining());
}

void EnsureApplication(bool widgets)
{
    // The first call decides the kind; asking for widgets later does not replace a
    // QCoreApplication.
    if (QCoreApplication::instance())
        return;
    // The readers warn about what they refuse; millions of such lines would only slow the run.
    // TORVANE_FUZZ_VERBOSE=1 keeps them (to read one input's story).
    if (qEnvironmentVariableIntValue("TORVANE_FUZZ_VERBOSE") == 0)
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtFatalMsg) {
                std::fprintf(stderr, "%s\n", qPrintable(message));
                std::abort();
            }
        });
    // Has to be set before the QApplication is made, which picks its platform then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps the pointers to argc and argv: they must outlive the application.
    static int argc = 1;
    static char name[] = "torvane-fuzz";
    static char *argv[] = {name, nullptr};
    if (widgets)
        new QApplication(argc, argv);
    else
        new QCoreApplication(argc, argv);
}

QString ScratchPath(const QString &name)
{
    static QTemporaryDir dir;
    return dir.filePath(name);
}

void LoadTestInstallation()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = testsupport::LoadSettings(ScratchPath(QStringLiteral("torvane.ini")), testsupport::AllSettings());
    if (!loaded) {
        std::fprintf(stderr, "the test installation file could not be written\n");
        std::abort();
    }
}

quint8 Sum8(const QByteArray &bytes, int n)
{
    quint8 sum = 0;
    for (int i = 0; i < n && i < bytes.size(); ++i)
        sum = quint8(sum + quint8(bytes.at(i)));
    return sum;
}

bool IsWellFormedFrame(const QByteArray &frame, int length)
{
    // The size test comes first so that the indexing after it stays in range.
    return frame.size() == length && quint8(frame.at(0)) == 0xEA && quint8(frame.at(length - 1)) == 0x90
        && quint8(frame.at(length - 2)) == Sum8(frame, length - 2);
}

} // namespace fuzz
