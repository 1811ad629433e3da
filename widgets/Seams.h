#pragma once
// Seams for the pages: the gaps between commands, modal message boxes, file dialogs, the warning
// sound and the handing of a URL to the desktop all go through these functions, which tests can
// replace. With nothing replaced they behave as the program needs (a timer in the paced sender,
// QMessageBox::exec, QFileDialog, QSound::play, QDesktopServices::openUrl).
//
// GUI thread only. Each Set... with an empty function restores the default; ResetAll restores all.

#include <QMessageBox>
#include <QString>
#include <functional>

class QAbstractButton;
class QUrl;
class QWidget;

namespace Seams {

// --- pause ---------------------------------------------------------------------------------------
// The gaps the paced sender (PacedSender.h) waits between commands (mostly 10 ms). Replaced, each
// gap is reported to the function and none is waited: a sequence then goes out at once, in the
// call that queued it. Default: the sender waits each gap on a timer.
using PauseFunction = std::function<void(int ms)>;
void SetPauseFunction(PauseFunction fn);
// True when the gap is replaced (it was reported to the function): the sender waits none.
bool GapReplaced(int ms);

// --- message boxes -----------------------------------------------------------------------------
// Runs a fully built box modally and returns the button that closed it (null when none did).
// Default: box.exec(), then box.clickedButton(). A replacement gets the box (title, text, icon,
// buttons, parent are all readable) and returns one of its buttons, without showing it.
QAbstractButton *RunMessageBox(QMessageBox &box);
using MessageBoxRunner = std::function<QAbstractButton *(QMessageBox &box)>;
void SetMessageBoxRunner(MessageBoxRunner runner);

// The counterparts of QMessageBox::information / warning / question / critical: build the box,
// run it through RunMessageBox and return the standard button that closed it (NoButton if none).
QMessageBox::StandardButton Information(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QMessageBox::StandardButton Warning(QWidget *parent, const QString &title, const QString &text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QMessageBox::StandardButton Question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QMessageBox::StandardButton Critical(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                     QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// --- file dialogs ------------------------------------------------------------------------------
enum class FileDialogKind { Open, Save };
struct FileDialogRequest {
    FileDialogKind kind;
    QWidget *parent;
    QString caption;
    QString directory;
    QString filter;
};
// Returns the chosen path, or an empty text when cancelled.
using FileDialogChooser = std::function<QString(const FileDialogRequest &request)>;
void SetFileDialogChooser(FileDialogChooser chooser);
// Default: QFileDialog::getOpenFileName / getSaveFileName with the same arguments.
QString GetOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                        const QString &filter);
QString GetSaveFileName(QWidget *parent, const QString &caption, const QString &directory,
                        const QString &filter);

// --- warning sound -----------------------------------------------------------------------------
// Plays a short sound file (default: QSound::play; a missing file plays nothing; without a sound
// device nothing plays and one warning line says so, once per process).
void PlayWarningSound(const QString &path);
using SoundPlayer = std::function<void(const QString &path)>;
void SetSoundPlayer(SoundPlayer player);
// QDir::currentPath() + "/WindowsDing.wav", the file played before confirmations.
QString WarningSoundPath();

// --- URL opener ------------------------------------------------------------------------------
// Hands a URL (a mailto: report, a web page) to the desktop's handler; true when it was taken.
// Default: QDesktopServices::openUrl. A replacement records the URL and opens nothing, so no test
// ever starts a mail program or a browser.
bool OpenUrl(const QUrl &url);
using UrlOpener = std::function<bool(const QUrl &url)>;
void SetUrlOpener(UrlOpener opener);

void ResetAll();

} // namespace Seams
