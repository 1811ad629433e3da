/*
 * Answers message boxes, file dialogs and URL openings from a script, so tests run without a user.
 * Each class installs a callback through Seams in its constructor and clears it in its destructor;
 * in between, the callback records what it was asked and returns the scripted answer. The
 * callbacks capture this, so an object must stay alive and in place while installed.
 */
#include "DialogScripts.h"

#include <QAbstractButton>

namespace testsupport {

namespace {
// Drops the mnemonic marks, so "&Save" and "Save" compare equal.
QString plain(const QString &text) { return QString(text).remove(QLatin1Char('&')); }

QString describe(const BoxRecorder::Choice &choice)
{
    if (const auto *text = std::get_if<QString>(&choice))
        return QStringLiteral("text \"%1\"").arg(*text);
    if (const auto *button = std::get_if<QMessageBox::StandardButton>(&choice))
        return QStringLiteral("standard button 0x%1").arg(int(*button), 0, 16);
    if (const auto *role = std::get_if<QMessageBox::ButtonRole>(&choice))
        return QStringLiteral("role %1").arg(int(*role));
    return QStringLiteral("first button");
}
} // namespace

BoxRecorder::BoxRecorder()
{
    Seams::SetMessageBoxRunner([this](QMessageBox &box) { return Run(box); });
}

BoxRecorder::~BoxRecorder() { Seams::SetMessageBoxRunner(nullptr); }

QAbstractButton *BoxRecorder::Run(QMessageBox &box)
{
    // An answer is used up even if no button matches it. Once the list is empty, defaultAnswer
    // serves every further box.
    const Choice choice = answers.isEmpty() ? defaultAnswer : answers.takeFirst();
    const QList<QAbstractButton *> buttons = box.buttons();
    QAbstractButton *chosen = nullptr;
    if (std::holds_alternative<std::monostate>(choice)) {
        chosen = buttons.isEmpty() ? nullptr : buttons.first();
    } else if (const auto *text = std::get_if<QString>(&choice)) {
        // The first matching button wins.
        for (QAbstractButton *b : buttons)
            if (!chosen && plain(b->text()) == plain(*text))
                chosen = b;
    } else if (const auto *standard = std::get_if<QMessageBox::StandardButton>(&choice)) {
        chosen = box.button(*standard);
    } else if (const auto *role = std::get_if<QMessageBox::ButtonRole>(&choice)) {
        for (QAbstractButton *b : buttons)
            if (!chosen && box.buttonRole(b) == *role)
                chosen = b;
    }

    Box seen{box.windowTitle(), box.text(), box.icon(), {}, QString(), box.parentWidget() != nullptr};
    for (QAbstractButton *b : buttons)
        seen.buttons << plain(b->text());
    // With no match, clicked stays empty, null is returned and a note goes to unmatched. A box
    // without buttons gets no note.
    if (chosen)
        seen.clicked = plain(chosen->text());
    else if (!buttons.isEmpty())
        unmatched << QStringLiteral("box \"%1\": no button for %2 among %3")
                         .arg(seen.title, describe(choice), seen.buttons.join(QLatin1String(", ")));
    boxes.append(seen);
    return chosen;
}

QStringList BoxRecorder::Titles() const
{
    QStringList t;
    for (const Box &b : boxes)
        t << b.title;
    return t;
}

QStringList BoxRecorder::Texts() const
{
    QStringList t;
    for (const Box &b : boxes)
        t << b.text;
    return t;
}

FileDialogScript::FileDialogScript(QStringList paths) : answers(std::move(paths))
{
    Seams::SetFileDialogChooser([this](const Seams::FileDialogRequest &request) {
        // Recorded before answering, so requests beyond the script are kept too; they get a null
        // string, as Qt's own file dialogs return on cancel.
        requests.append(request);
        return answers.isEmpty() ? QString() : answers.takeFirst();
    });
}

FileDialogScript::~FileDialogScript() { Seams::SetFileDialogChooser(nullptr); }

UrlRecorder::UrlRecorder()
{
    // accept is read at each call, so a test can change it between openings.
    Seams::SetUrlOpener([this](const QUrl &url) {
        urls.append(url);
        return accept;
    });
}

UrlRecorder::~UrlRecorder() { Seams::SetUrlOpener(nullptr); }

} // namespace testsupport
