/*
 * Routes pauses, message boxes, file dialogs, the warning sound and URLs through replaceable
 * functions. Each replacement sits in a function-local static that starts empty; a call uses it
 * when it is set and otherwise takes the Qt default. The four box functions meet in showBox, which
 * goes through RunMessageBox, and both file functions meet in chooseFile. The default sound player
 * also keeps state of its own, which lasts for the process.
 */
#include "Seams.h"

#include <QAudioDeviceInfo>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSound>
#include <QUrl>

namespace Seams {
namespace {

// Returns a reference, so the same accessor serves to test, call and replace the function. An
// empty function tests false, which means "use the default". The other accessors work alike.
PauseFunction &pauseFn()
{
    static PauseFunction fn;
    return fn;
}

MessageBoxRunner &boxRunner()
{
    static MessageBoxRunner fn;
    return fn;
}

FileDialogChooser &fileChooser()
{
    static FileDialogChooser fn;
    return fn;
}

SoundPlayer &soundPlayer()
{
    static SoundPlayer fn;
    return fn;
}

// The default player. Without a sound device the tone stays silent: one line says so, once, and the
// multimedia backend is not asked again (it complains on every try).
bool toneSilent = false;
// Set by filterPlayMessages while a play runs and read by playTone right after it. Both variables
// are at namespace scope because a Qt message handler is a plain function pointer and can carry no
// state.
bool backendFailed = false;
QtMessageHandler handlerBeforePlay = nullptr;

// Latches toneSilent, which nothing here clears again, so playTone returns at its first check from
// then on and the warning appears once.
void sayToneSilent()
{
    toneSilent = true;
    qWarning("No sound device: the confirmation tone stays silent.");
}

// Around one play: the PulseAudio backend's own complaint that it finds no sound server is taken
// as that failure; everything else goes on to the handler before.
void filterPlayMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The matching message is swallowed, not passed on; playTone then gives its own single line
    // instead.
    if (message.startsWith(QLatin1String("PulseAudioService:"))) {
        backendFailed = true;
        return;
    }
    if (handlerBeforePlay)
        handlerBeforePlay(type, context, message);
    else
        qt_message_output(type, context, message);   // the default output
}

void playTone(const QString &path)
{
    // A missing file does not set toneSilent, so a later call with an existing file can still
    // play.
    if (toneSilent || !QFile::exists(path))
        return;
    if (QAudioDeviceInfo::availableDevices(QAudio::AudioOutput).isEmpty()) {
        sayToneSilent();
        return;
    }
    // Cleared before each play, so that the check below judges this play alone.
    backendFailed = false;
    // The filter is in place only while QSound::play runs, so only a complaint made before that
    // call returns is noticed.
    handlerBeforePlay = qInstallMessageHandler(filterPlayMessages);
    QSound::play(path);
    // Restored before sayToneSilent, so its warning goes straight to the handler that was there
    // before.
    qInstallMessageHandler(handlerBeforePlay);
    if (backendFailed)
        sayToneSilent();
}

UrlOpener &urlOpener()
{
    static UrlOpener fn;
    return fn;
}

QMessageBox::StandardButton showBox(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                    const QString &text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    // With NoButton the choice of default is left to QMessageBox.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    QAbstractButton *clicked = RunMessageBox(box);
    // The button belongs to the local box, so it is turned into its enum value before the box is
    // destroyed. A null button, when none closed the box, gives NoButton.
    return clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
}

QString chooseFile(const FileDialogRequest &request)
{
    if (fileChooser())
        return fileChooser()(request);
    if (request.kind == FileDialogKind::Open)
        return QFileDialog::getOpenFileName(request.parent, request.caption, request.directory, request.filter);
    // Save is the only other kind; a new FileDialogKind would land here unless it gets its own
    // branch.
    return QFileDialog::getSaveFileName(request.parent, request.caption, request.directory, request.filter);
}

} // namespace

// Never waits itself: with a function set, GapReplaced(10) hands it 10 and returns true; with none
// it returns false and the caller has to do the waiting.
bool GapReplaced(int ms)
{
    if (!pauseFn())
        return false;
    pauseFn()(ms);
    return true;
}

void SetPauseFunction(PauseFunction fn) { pauseFn() = std::move(fn); }

// The returned button is owned by box, so it is valid only as long as the box lives.
QAbstractButton *RunMessageBox(QMessageBox &box)
{
    if (boxRunner())
        return boxRunner()(box);
    box.exec();
    return box.clickedButton();
}

void SetMessageBoxRunner(MessageBoxRunner runner) { boxRunner() = std::move(runner); }

QMessageBox::StandardButton Information(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton)
{
    return showBox(QMessageBox::Information, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton Warning(QWidget *parent, const QString &title, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton)
{
    return showBox(QMessageBox::Warning, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton Question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton)
{
    return showBox(QMessageBox::Question, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton Critical(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton)
{
    return showBox(QMessageBox::Critical, parent, title, text, buttons, defaultButton);
}

void SetFileDialogChooser(FileDialogChooser chooser) { fileChooser() = std::move(chooser); }

QString GetOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                        const QString &filter)
{
    return chooseFile({FileDialogKind::Open, parent, caption, directory, filter});
}

QString GetSaveFileName(QWidget *parent, const QString &caption, const QString &directory,
                        const QString &filter)
{
    return chooseFile({FileDialogKind::Save, parent, caption, directory, filter});
}

// A replacement gets every path, even of a missing file or after the tone went silent, since those
// checks are in playTone.
void PlayWarningSound(const QString &path)
{
    if (soundPlayer())
        soundPlayer()(path);
    else
        playTone(path);
}

void SetSoundPlayer(SoundPlayer player) { soundPlayer() = std::move(player); }

// Built anew on each call, so the result follows a change of the working directory.
QString WarningSoundPath() { return QDir::currentPath() + QStringLiteral("/WindowsDing.wav"); }

bool OpenUrl(const QUrl &url)
{
    if (urlOpener())
        return urlOpener()(url);
    return QDesktopServices::openUrl(url);
}

void SetUrlOpener(UrlOpener opener) { urlOpener() = std::move(opener); }

// Empties the five functions, which brings back the defaults. toneSilent is not touched: a tone
// found silent stays so. A new seam needs its line here too.
void ResetAll()
{
    urlOpener() = nullptr;
    pauseFn() = nullptr;
    boxRunner() = nullptr;
    fileChooser() = nullptr;
    soundPlayer() = nullptr;
}

} // namespace Seams
