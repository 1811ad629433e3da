#pragma once
// Stand-ins for what a page test must not show or start: message boxes, file dialogs and the
// desktop's URL handler. Each installs itself through the widgets' seams (Seams.h) for its
// lifetime and restores the default when it goes.
//
//   testsupport::BoxRecorder boxes;             // every box is recorded, none is shown
//   boxes.Answer("Stop");                       // the next box closes with its button "Stop"
//   boxes.Answer(QMessageBox::Cancel);          // ... the one after with its Cancel button
//   page.StartSomething();
//   QCOMPARE(boxes.Titles(), QStringList({"Auto learn warning", "Auto learn warning"}));
//   QVERIFY(boxes.Unmatched().isEmpty());       // every answer found its button
//
// A box without a queued answer closes with the default answer (its first button unless
// SetDefaultAnswer chose another).

#include "Seams.h"

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <variant>

namespace testsupport {

class BoxRecorder
{
public:
    // How a box is closed: by its button's text (mnemonic '&' ignored: "Yes" matches "&Yes"), by a
    // standard button, by a button role, or by its first button.
    using Choice = std::variant<std::monostate, QString, QMessageBox::StandardButton, QMessageBox::ButtonRole>;

    struct Box {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QStringList buttons;   // the buttons' texts, '&' removed, in QMessageBox::buttons() order
        QString clicked;       // the text of the button that closed it; empty when none did
        bool hasParent;
    };
    QList<Box> boxes;

    BoxRecorder();
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder &) = delete;
    BoxRecorder &operator=(const BoxRecorder &) = delete;

    // Queues the answer for the next box not yet answered.
    void Answer(const QString &buttonText) { answers.append(Choice(buttonText)); }
    void Answer(QMessageBox::StandardButton button) { answers.append(Choice(button)); }
    void Answer(QMessageBox::ButtonRole role) { answers.append(Choice(role)); }
    // The answer for boxes without a queued one (default: the first button).
    void SetDefaultAnswer(Choice choice) { defaultAnswer = std::move(choice); }

    QStringList Titles() const;
    QStringList Texts() const;
    // Descriptions of the answers that matched no button of their box (the box then closed with
    // no button, as if by Escape on a box that has none).
    QStringList Unmatched() const { return unmatched; }

private:
    QAbstractButton *Run(QMessageBox &box);

    QList<Choice> answers;
    Choice defaultAnswer;
    QStringList unmatched;
};

// Answers the file dialogs from a script of paths ("" = cancelled) and records their requests; an
// exhausted script cancels.
class FileDialogScript
{
public:
    QStringList answers;
    QList<Seams::FileDialogRequest> requests;

    explicit FileDialogScript(QStringList paths = {});
    ~FileDialogScript();
    FileDialogScript(const FileDialogScript &) = delete;
    FileDialogScript &operator=(const FileDialogScript &) = delete;
};

// Records the URLs handed to the desktop and opens nothing; OpenUrl then reports accepted (or what
// SetAccepted chose, to test the road where no handler takes the URL).
class UrlRecorder
{
public:
    QList<QUrl> urls;

    UrlRecorder();
    ~UrlRecorder();
    UrlRecorder(const UrlRecorder &) = delete;
    UrlRecorder &operator=(const UrlRecorder &) = delete;

    void SetAccepted(bool accepted) { accept = accepted; }

private:
    bool accept = true;
};

} // namespace testsupport
