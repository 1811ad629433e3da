#pragma once
// Helpers of the service page tests: reply records and the adapter frames that carry them, the
// options file, the names a signal spy caught, and widgets of an inner page by object name.

#include "OptionsFile.h"
#include "ReplyRecord.h"
#include "Seams.h"

#include <QByteArray>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QVector>
#include <QWidget>

namespace servicetest {

inline QByteArray Hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }
inline QByteArray Data(const QString &text)
{
    // "text:ABC" gives the Latin-1 characters, anything else hex; zero-padded to 8 bytes.
    QByteArray d = text.startsWith(QLatin1String("text:")) ? text.mid(5).toLatin1()
                                                           : QByteArray::fromHex(text.toLatin1().replace(' ', ""));
    d.append(QByteArray(qMax(0, 8 - d.size()), '\0'));
    return d.left(8);
}

inline QByteArray Record(quint32 id, const QByteArray &data) { return ReplyRecord::Make(id, data); }

// From here until the seams are reset, the pauses the page takes between its commands are recorded
// in `pauses` (emptied first) instead of slept.
inline void RecordPauses(QVector<int> &pauses)
{
    pauses.clear();
    Seams::SetPauseFunction([&pauses](int ms) { pauses << ms; });
}

// How the answer reached the page: the new adapter's 20-byte frame with byte 2 = 1 (an extended
// identifier) or 0, or the old adapter's 24-byte frame.
enum class Carrier { New, NewStandard, Old };

inline QByteArray Frame(Carrier carrier)
{
    QByteArray f(carrier == Carrier::Old ? 24 : 20, '\0');
    f[0] = char(0xEA);
    f[1] = char(carrier == Carrier::Old ? 0x20 : 0x11);
    f[2] = char(carrier == Carrier::New ? 0x01 : 0x00);
    f[f.size() - 1] = char(0x90);
    return f;
}

// The options file "quve.pri" with the two dual flags as given.
inline QByteArray OptionsWith(bool dualControl, bool dualBms)
{
    OptionsFile::Flags flags{};
    flags[OptionsFile::DualControl] = dualControl;
    flags[OptionsFile::DualBms] = dualBms;
    return OptionsFile::Encode(flags);
}

// The first argument of every signal the spy caught, as text (command names, unit names).
inline QStringList Names(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toString();
    return out;
}

template <typename T> T *Child(const QWidget *page, const QString &name)
{
    return page->findChild<T *>(name);
}

// The text of a line edit, label or text box.
inline QString Text(const QWidget *page, const QString &name)
{
    QObject *o = page->findChild<QObject *>(name);
    if (auto *e = qobject_cast<QLineEdit *>(o))
        return e->text();
    if (auto *l = qobject_cast<QLabel *>(o))
        return l->text();
    if (auto *t = qobject_cast<QTextEdit *>(o))
        return t->toPlainText();
    return QStringLiteral("<no widget %1>").arg(name);
}

} // namespace servicetest
