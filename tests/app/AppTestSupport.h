#pragma once
// Helpers of the file, key-sequence and hidden-dialog tests: an installation file with chosen
// settings, a recorder of message boxes, a scripted file dialog.

#include "InstallSettings.h"
#include "ReplyRecord.h"
#include "Seams.h"

#include <QAbstractButton>
#include <QFile>
#include <QList>
#include <QMessageBox>
#include <QStringList>

namespace apptest {

inline QByteArray Hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// A file's bytes; "<missing>" when it cannot be read.
inline QByteArray ContentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A main-window record of a received CAN frame.
inline QByteArray MainRecord(quint32 id, const QByteArray &data)
{
    return ReplyRecord::MakeMainWindow(0x11, 0x00, ReplyRecord::Make(id, QByteArray()).left(4), data);
}

// Made-up values of every code and guard the tests touch; each test leaves out what it needs
// missing. The values are distinct so that a byte in the wrong place shows.
inline QStringList AllSettings()
{
    return {
        "[access]", "root_code=1234#5", "unlock_code=654321",
        "[guards]", "clear=C1", "error_memory=E1", "drive=D1 D2 D3 D4", "defaults=DF DE DD DC",
        "wake=A1 A2 A3 A4", "shutdown=B1 B2 B3 B4", "lock=C1 C2 C3 C4", "ship_mode=SHIP",
        "jump_tag=TAGTAG12", "enter=E1 E2 E3 E4", "velk_jump=F1 F2 F3 F4",
        "direct_marker=5A", "iq_tag=IQTG", "service_a=AA", "service_b=BB",
        "[hidden]", "key_sequence=65,66,67,68,69,70,71,72,73,74",
    };
}

// Writes the lines as the installation file at path and loads it.
inline bool LoadSettings(const QString &path, const QStringList &lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    f.close();
    InstallSettings::Instance().Load(path);
    return true;
}

// All settings but those whose line starts with one of the keys ("root_code", "service_a", ...).
inline QStringList SettingsWithout(const QStringList &keys)
{
    QStringList out;
    for (const QString &line : AllSettings()) {
        bool drop = false;
        for (const QString &k : keys)
            drop = drop || line.startsWith(k + QLatin1Char('='));
        if (!drop)
            out << line;
    }
    return out;
}

// Every setting but those left out, at a user level, with the simulator's port when given.
inline QStringList Installation(int level, const QString &port = QString(), const QStringList &without = {})
{
    QStringList lines = SettingsWithout(without);
    lines << "[app]" << QString("user_level=%1").arg(level);
    if (!port.isEmpty())
        lines << "[ports]" << "extra=" + port + ":SIM00001";
    return lines;
}

// Records every message box instead of showing it, and closes it with its first button.
struct BoxRecorder {
    struct Box {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };
    QList<Box> boxes;
    BoxRecorder()
    {
        Seams::SetMessageBoxRunner([this](QMessageBox &box) -> QAbstractButton * {
            boxes.append({box.windowTitle(), box.text(), box.icon()});
            const QList<QAbstractButton *> buttons = box.buttons();
            return buttons.isEmpty() ? nullptr : buttons.first();
        });
    }
    ~BoxRecorder() { Seams::SetMessageBoxRunner(nullptr); }
    QStringList Titles() const
    {
        QStringList t;
        for (const Box &b : boxes)
            t << b.title;
        return t;
    }
};

// Answers the file dialogs from a script of paths ("" = cancelled) and records their requests.
struct FileDialogScript {
    QStringList answers;
    QList<Seams::FileDialogRequest> requests;
    explicit FileDialogScript(QStringList paths = {}) : answers(std::move(paths))
    {
        Seams::SetFileDialogChooser([this](const Seams::FileDialogRequest &request) {
            requests.append(request);
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
    }
    ~FileDialogScript() { Seams::SetFileDialogChooser(nullptr); }
};

} // namespace apptest
