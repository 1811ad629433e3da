/*
 * Reads a simulated bike's scenario from JSON, and guard values from an INI file, into plain
 * structures. ParseScenario and LoadScenario enter the same recursion: parseScenario goes through
 * the root object key by key, and a "base" key sends it through loadScenario first, for the
 * scenario to start from. The section parsers stop at the first error and report it through fail.
 * Results are built in local copies and handed over at the end, so a failed load leaves the
 * caller's output as it was. Stored values are collected first and applied last, when the mirror
 * settings are known.
 */
#include "Scenario.h"

#include "BikeModel.h"
#include "SimCommands.h"
#include "SimWire.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>

namespace sim {

// These names are also the keys of the "nodes" section, which parseScenario finds by comparing
// with each of them, so changing one breaks existing scenario files. A value outside the
// enumeration gives an empty string.
QString NodeName(Node n)
{
    switch (n) {
    case Node::Controller: return QStringLiteral("controller");
    case Node::MainBattery: return QStringLiteral("mainBattery");
    case Node::ExtensionBattery: return QStringLiteral("extensionBattery");
    case Node::Display: return QStringLiteral("display");
    case Node::SecondController: return QStringLiteral("secondController");
    }
    return QString();
}

// Packs an identifier and an index into one hash key, with index + 1 in the upper half. A plain
// identifier has index -1, so its key equals the identifier: 0x110 stays 0x110, while 0x271#1
// becomes 0x0000000200000271.
quint64 ValueKey(quint32 id, int index)
{
    return quint64(quint32(index + 1)) << 32 | id;
}

quint32 KeyId(quint64 key) { return quint32(key & 0xFFFFFFFFu); }

// Undoes the + 1 of ValueKey: an upper half of 2 gives index 1, and 0 gives -1 for no index.
int KeyIndex(quint64 key) { return int(key >> 32) - 1; }

// Turns hex, or Latin-1 text after "text:", into exactly `width` bytes. The output is written only
// on success.
bool ParseValue(const QString &text, QByteArray *out, int width)
{
    QByteArray bytes;
    if (text.startsWith(QLatin1String("text:"))) {
        const QString t = text.mid(5);
        bytes = t.toLatin1();
        // toLatin1 replaces characters it cannot express, so the text is converted back and
        // compared; a difference means something was lost.
        if (QString::fromLatin1(bytes) != t)
            return false;
    } else {
        bool ok = false;
        bytes = ParseHex(text, &ok);
        if (!ok)
            return false;
    }
    // Too long a value is refused rather than cut.
    if (bytes.size() > width)
        return false;
    // Short values are filled with zeros at the end: "BC 02" at width 8 becomes BC 02 00 00 00 00
    // 00 00. Callers can therefore read any byte below the width without checking the size.
    bytes.append(QByteArray(width - bytes.size(), '\0'));
    *out = bytes;
    return true;
}

namespace {

bool parseId(const QString &text, quint32 *id)
{
    // At most eight digits fit 32 bits, so the conversion below cannot fail and its result needs
    // no check. The 0x prefix is required, in lower case.
    static const QRegularExpression re(QStringLiteral("^0x([0-9A-Fa-f]{1,8})$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    *id = m.captured(1).toUInt(nullptr, 16);
    return true;
}

bool parseKey(const QString &text, quint64 *key)
{
    // "0x271#1" splits into identifier 0x271 and index 1; without a hash the index stays -1.
    const int hash = text.indexOf(QLatin1Char('#'));
    quint32 id = 0;
    if (!parseId(hash < 0 ? text : text.left(hash), &id))
        return false;
    int index = -1;
    if (hash >= 0) {
        bool ok = false;
        index = text.mid(hash + 1).toInt(&ok);
        // A written "#-1" is refused, as it would give the same key as the identifier without an
        // index.
        if (!ok || index < 0)
            return false;
    }
    *key = ValueKey(id, index);
    return true;
}

// Always returns false, so that a parser can set the message and leave in one statement. The error
// pointer may be null.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The twin of a first-form key when its node is mirrored, else 0.
quint64 mirrorTwin(quint64 key, bool mirrorSecond, bool mirrorExtension)
{
    const Address a = Classify(KeyId(key));
    // An address already in the second form has no twin, so a copy is never copied again.
    if (!a.valid || a.second)
        return 0;
    const bool copy = (a.node == Node::Controller && mirrorSecond) || (a.node == Node::MainBattery && mirrorExtension);
    // The index carries over: the twin of an entry with #1 also has #1.
    return copy ? ValueKey(InForm(a.normal, true), KeyIndex(key)) : 0;
}

// A map of stored values: "0x130": "BC 02", "0x271#1": "...", and null for a value to remove
// (only where `remove` is given).
bool parseValues(const QJsonObject &vals, const QString &where, QHash<quint64, QByteArray> *set, QVector<quint64> *remove,
                 QString *error)
{
    // The outputs fill up as the loop runs and may be partly filled on failure, so callers must
    // drop them then.
    for (auto vt = vals.begin(); vt != vals.end(); ++vt) {
        if (vt.key().startsWith(QLatin1Char('_')))
            continue;   // comments
        quint64 k = 0;
        if (!parseKey(vt.key(), &k))
            return fail(error, QStringLiteral("%1: \"%2\" is not an identifier like 0x110 or 0x271#1").arg(where, vt.key()));
        // Without `remove`, a null falls through to the check below and is refused because it is
        // not a string.
        if (vt.value().isNull() && remove) {
            remove->append(k);
            continue;
        }
        QByteArray bytes;
        if (!vt.value().isString() || !ParseValue(vt.value().toString(), &bytes))
            return fail(error, QStringLiteral("%1 \"%2\": not up to 8 bytes of hex or text:%3").arg(where, vt.key(),
                                                                                                  remove ? QStringLiteral(" (or null to remove it)") : QString()));
        // Spellings such as 0x110 and 0x0110 give one key, and the one visited last wins.
        set->insert(k, bytes);
    }
    return true;
}

bool parsePeriodic(const QJsonArray &list, const QString &where, bool allowStop, QVector<Periodic> *out, QString *error)
{
    for (const QJsonValue &p : list) {
        // An entry that is not an object becomes an empty one and fails the identifier check.
        const QJsonObject o = p.toObject();
        quint32 id = 0;
        if (!parseId(o.value(QLatin1String("id")).toString(), &id))
            return fail(error, QStringLiteral("%1: each entry needs an \"id\" like 0x18A").arg(where));
        // A missing, non-numeric or fractional interval becomes -1 and fails the range check. Zero
        // passes only with `allowStop`, which the timeline sets and the top-level list does not.
        const int ms = o.value(QLatin1String("intervalMs")).toInt(-1);
        if (ms < 10 && !(allowStop && ms == 0))
            return fail(error, QStringLiteral("%1 %2: \"intervalMs\" must be 10 or more%3").arg(where, o.value(QLatin1String("id")).toString(),
                                                                                           allowStop ? QStringLiteral(", or 0 to stop it") : QString()));
        out->append({id, ms});
    }
    return true;
}

bool parseFrames(const QJsonArray &list, const QString &where, QVector<TimedFrame> *out, QString *error)
{
    for (const QJsonValue &f : list) {
        const QJsonObject o = f.toObject();
        TimedFrame t;
        if (!parseId(o.value(QLatin1String("id")).toString(), &t.id))
            return fail(error, QStringLiteral("%1: each frame needs an \"id\" like 0x602").arg(where));
        if (!ParseValue(o.value(QLatin1String("data")).toString(), &t.data))
            return fail(error, QStringLiteral("%1: \"data\" must be up to 8 bytes of hex or text:").arg(where));
        // The delay is optional: a frame without one gets 0.
        t.delayMs = o.value(QLatin1String("delayMs")).toInt(0);
        if (t.delayMs < 0)
            return fail(error, QStringLiteral("%1: \"delayMs\" must not be negative").arg(where));
        out->append(t);
    }
    return true;
}

// "autolearn": {"stages": [{"stage": 3, "answer": "00", "delayMs": 1500, "values": {...}, "frames": [...]}]}
bool parseAutolearn(const QJsonObject &o, QHash<int, AutolearnStage> *out, QString *error)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.key().startsWith(QLatin1Char('_')))
            continue;
        if (it.key() != QLatin1String("stages"))
            return fail(error, QStringLiteral("autolearn: unknown key \"%1\"").arg(it.key()));
        for (const QJsonValue &v : it.value().toArray()) {
            const QJsonObject so = v.toObject();
            // The default of -1 lets a missing code fail the same range check as one that does not
            // fit a byte.
            const int code = so.value(QLatin1String("stage")).toInt(-1);
            if (code < 0 || code > 255)
                return fail(error, QStringLiteral("autolearn: each stage needs a \"stage\" code 0-255"));
            const QString where = QStringLiteral("autolearn stage %1").arg(code);
            AutolearnStage st;
            for (auto st_it = so.begin(); st_it != so.end(); ++st_it) {
                const QString key = st_it.key();
                if (key.startsWith(QLatin1Char('_')) || key == QLatin1String("stage"))
                    continue;
                // Null switches the answer off, which differs from leaving the key out: then the
                // defaults of AutolearnStage stay in force.
                if (key == QLatin1String("answer")) {
                    if (st_it.value().isNull())
                        st.answers = false;
                    else if (!ParseValue(st_it.value().toString(), &st.answer))
                        return fail(error, QStringLiteral("%1: \"answer\" must be up to 8 bytes of hex, or null for none").arg(where));
                } else if (key == QLatin1String("delayMs")) {
                    st.delayMs = st_it.value().toInt(-1);
                    if (st.delayMs < 0)
                        return fail(error, QStringLiteral("%1: \"delayMs\" must be 0 or more").arg(where));
                } else if (key == QLatin1String("values")) {
                    // No removal list is passed, so a stage can set values but not remove them.
                    if (!parseValues(st_it.value().toObject(), where, &st.values, nullptr, error))
                        return false;
                } else if (key == QLatin1String("frames")) {
                    if (!parseFrames(st_it.value().toArray(), where, &st.frames, error))
                        return false;
                } else {
                    return fail(error, QStringLiteral("%1: unknown key \"%2\"").arg(where, key));
                }
            }
            // A stage code listed twice keeps only the later entry.
            out->insert(code, st);
        }
    }
    return true;
}

bool parseTimeline(const QJsonArray &list, QVector<TimelineStep> *out, QString *error)
{
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        TimelineStep step;
        // Steps keep the order of the file; they are not sorted by time here.
        step.atMs = o.value(QLatin1String("atMs")).toInt(-1);
        if (step.atMs < 0)
            return fail(error, QStringLiteral("timeline: each step needs \"atMs\", 0 or more"));
        const QString where = QStringLiteral("timeline at %1 ms").arg(step.atMs);
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QString key = it.key();
            if (key.startsWith(QLatin1Char('_')) || key == QLatin1String("atMs"))
                continue;
            if (key == QLatin1String("values")) {
                // Unlike an autolearn stage, a step may remove values with null.
                if (!parseValues(it.value().toObject(), where, &step.values, &step.remove, error))
                    return false;
            } else if (key == QLatin1String("periodic")) {
                // Here an interval of 0 is accepted, so that a step can stop a periodic frame.
                if (!parsePeriodic(it.value().toArray(), where, true, &step.periodic, error))
                    return false;
            } else {
                return fail(error, QStringLiteral("%1: unknown key \"%2\"").arg(where, key));
            }
        }
        out->append(step);
    }
    return true;
}

bool parseGuards(const QJsonObject &o, QHash<QString, QByteArray> *out, QString *error)
{
    const QStringList roles = GuardRoles();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.key().startsWith(QLatin1Char('_')))
            continue;
        // A misspelt role is an error, with the known ones listed, instead of a guard that
        // silently goes missing.
        if (!roles.contains(it.key()))
            return fail(error, QStringLiteral("guards: unknown role \"%1\" (known: %2)").arg(it.key(), roles.join(QStringLiteral(", "))));
        const QString text = it.value().toString();
        QByteArray bytes;
        if (GuardRoleIsText(it.key())) {
            bytes = text.toLatin1();
        } else {
            bool ok = false;
            bytes = ParseHex(text, &ok);
            // Bad hex is turned into empty bytes, so that one check below covers both it and an
            // empty value. A scenario with such a guard is refused, whereas LoadGuards leaves the
            // guard out.
            if (!ok)
                bytes.clear();
        }
        if (bytes.isEmpty())
            return fail(error, QStringLiteral("guards \"%1\": %2").arg(it.key(), GuardRoleIsText(it.key()) ? QStringLiteral("empty text")
                                                                                                            : QStringLiteral("not hex bytes")));
        out->insert(it.key(), bytes);
    }
    return true;
}

// Declared ahead because it and loadScenario call each other.
bool parseScenario(const QByteArray &json, Scenario *out, QString *error, const QString &baseDir, int depth);

bool loadScenario(const QString &path, Scenario *out, QString *error, int depth)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    QString e;
    // The file's own directory is passed on, so a "base" in it is resolved relative to that file
    // and not to the working directory. Each level puts its path before the message, so an error
    // in a base shows the chain of files leading to it.
    if (!parseScenario(f.readAll(), out, &e, QFileInfo(path).absolutePath(), depth))
        return fail(error, QStringLiteral("%1: %2").arg(path, e));
    return true;
}

bool parseScenario(const QByteArray &json, Scenario *out, QString *error, const QString &baseDir, int depth)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (doc.isNull())
        return fail(error, QStringLiteral("not JSON: %1 at offset %2").arg(pe.errorString()).arg(pe.offset));
    if (!doc.isObject())
        return fail(error, QStringLiteral("the scenario must be a JSON object"));
    const QJsonObject root = doc.object();
    // Everything goes into this local copy, which reaches the caller only after the last check.
    Scenario s;
    // A scenario may start from another one and change what it names.
    if (root.contains(QLatin1String("base"))) {
        // The outermost scenario has depth 0, and depths 0 to 3 may name a base, so a chain holds
        // at most five scenarios. This also ends the recursion when a file names itself as its
        // base.
        if (depth >= 4)
            return fail(error, QStringLiteral("\"base\" nested too deeply"));
        const QString base = root.value(QLatin1String("base")).toString();
        if (base.isEmpty())
            return fail(error, QStringLiteral("\"base\" must name a scenario file"));
        // The base is loaded in full, with its own twins and removals applied, before any key of
        // this scenario is looked at. An absolute path in "base" is used as it stands, without
        // `baseDir`.
        if (!loadScenario(QDir(baseDir.isEmpty() ? QDir::currentPath() : baseDir).filePath(base), &s, error, depth + 1))
            return false;
    }
    // Only gathered in the loop: which values need a twin depends on the mirror settings, and the
    // result must not depend on the order in which the keys are visited.
    QHash<quint64, QByteArray> given;
    QVector<quint64> removed;

    for (auto it = root.begin(); it != root.end(); ++it) {
        const QString key = it.key();
        if (key.startsWith(QLatin1Char('_')) || key == QLatin1String("base"))
            continue;   // comments
        const QJsonValue v = it.value();
        if (key == QLatin1String("description")) {
            s.description = v.toString();
        } else if (key == QLatin1String("ackWrites")) {
            // Checked because toBool would quietly turn a string or a number into false.
            if (!v.isBool())
                return fail(error, QStringLiteral("\"ackWrites\" must be true or false"));
            s.ackWrites = v.toBool();
        } else if (key == QLatin1String("adapter")) {
            const QJsonObject a = v.toObject();
            for (auto at = a.begin(); at != a.end(); ++at) {
                if (at.key().startsWith(QLatin1Char('_')))
                    continue;
                if (at.key() == QLatin1String("eraseRequests")) {
                    s.eraseRequests = at.value().toInt(-1);
                    if (s.eraseRequests < 0)
                        return fail(error, QStringLiteral("adapter \"eraseRequests\": a number, 0 or more"));
                    continue;
                }
                const bool status = at.key() == QLatin1String("switchStatus") || at.key() == QLatin1String("eraseRequestStatus");
                QByteArray bytes;
                // The width is the field's size: 4 bytes for the identifier, 1 for a status and 8
                // for the rest. As ParseValue pads to it, the reads of byte 0 below always find a
                // byte.
                const int width = at.key() == QLatin1String("probeAnswerId") ? 4 : status ? 1 : 8;
                // The test for an empty string is separate, so that "" cannot pass as a value made
                // of padding alone.
                if (!ParseValue(at.value().toString(), &bytes, width) || at.value().toString().isEmpty())
                    return fail(error, QStringLiteral("adapter \"%1\": not %2 bytes of hex or text").arg(at.key()).arg(width));
                if (at.key() == QLatin1String("firmware"))
                    s.adapterFirmware = bytes;
                else if (at.key() == QLatin1String("bootFirmware"))
                    s.adapterBootFirmware = bytes;
                else if (at.key() == QLatin1String("probeAnswerId"))
                    s.probeAnswerId = bytes;
                else if (at.key() == QLatin1String("switchStatus"))
                    s.switchStatus = quint8(bytes.at(0));
                else if (at.key() == QLatin1String("eraseRequestStatus"))
                    s.eraseRequestStatus = quint8(bytes.at(0));
                else
                    return fail(error, QStringLiteral("adapter: unknown key \"%1\"").arg(at.key()));
            }
        } else if (key == QLatin1String("nodes") || key == QLatin1String("mirror")) {
            // Both sections are maps of booleans and share the loop and its type check. A name
            // left out keeps its setting from the base or the default.
            const QJsonObject n = v.toObject();
            for (auto nt = n.begin(); nt != n.end(); ++nt) {
                if (nt.key().startsWith(QLatin1Char('_')))
                    continue;
                if (!nt.value().isBool())
                    return fail(error, QStringLiteral("%1 \"%2\" must be true or false").arg(key, nt.key()));
                const bool on = nt.value().toBool();
                if (key == QLatin1String("mirror")) {
                    if (nt.key() == QLatin1String("secondController"))
                        s.mirrorSecond = on;
                    else if (nt.key() == QLatin1String("extensionBattery"))
                        s.mirrorExtension = on;
                    else
                        return fail(error, QStringLiteral("mirror: unknown key \"%1\"").arg(nt.key()));
                    continue;
                }
                int found = -1;
                for (int i = 0; i < NodeCount; ++i)
                    if (NodeName(Node(i)) == nt.key())
                        found = i;
                if (found < 0)
                    return fail(error, QStringLiteral("nodes: unknown node \"%1\"").arg(nt.key()));
                s.present[found] = on;
            }
        } else if (key == QLatin1String("values")) {
            if (!parseValues(v.toObject(), QStringLiteral("values"), &given, &removed, error))
                return false;
        } else if (key == QLatin1String("periodic")) {
            // This list replaces the one from the base as a whole, as do guards, autolearn and
            // timeline, while "values" is merged into the base's entry by entry.
            s.periodic.clear();
            if (!parsePeriodic(v.toArray(), QStringLiteral("periodic"), false, &s.periodic, error))
                return false;
        } else if (key == QLatin1String("guards")) {
            s.guards.clear();
            if (!parseGuards(v.toObject(), &s.guards, error))
                return false;
        } else if (key == QLatin1String("autolearn")) {
            s.autolearn.clear();
            if (!parseAutolearn(v.toObject(), &s.autolearn, error))
                return false;
        } else if (key == QLatin1String("timeline")) {
            s.timeline.clear();
            if (!parseTimeline(v.toArray(), &s.timeline, error))
                return false;
        } else {
            return fail(error, QStringLiteral("unknown key \"%1\"").arg(key));
        }
    }

    // The values given here, with copies for the second controller and the extension battery
    // unless their own values are given too; then the removals.
    for (auto it = given.begin(); it != given.end(); ++it) {
        // With mirrorSecond on, a value for a first-form controller address is stored under its
        // second form too. Only this scenario's own entries hold the copy back: a twin inherited
        // from the base is overwritten. Values in autolearn stages and timeline steps are not
        // copied here.
        s.values.insert(it.key(), it.value());
        const quint64 twin = mirrorTwin(it.key(), s.mirrorSecond, s.mirrorExtension);
        if (twin && !given.contains(twin))
            s.values.insert(twin, it.value());
    }
    // Running last, a null also takes away a twin the loop above has just made. It removes just
    // the key it names: null for a first-form address leaves the second form in place.
    for (quint64 k : removed)
        s.values.remove(k);

    *out = s;
    return true;
}

} // namespace

// Starts at depth 0; `baseDir` is where a relative "base" is looked up, with the working directory
// used if it is empty.
bool ParseScenario(const QByteArray &json, Scenario *out, QString *error, const QString &baseDir)
{
    return parseScenario(json, out, error, baseDir, 0);
}

bool LoadScenario(const QString &path, Scenario *out, QString *error)
{
    return loadScenario(path, out, error, 0);
}

bool LoadGuards(const QString &iniPath, QHash<QString, QByteArray> *out, QString *error)
{
    // Checked by hand because QSettings treats a missing file as an empty one and reports no
    // error.
    if (!QFileInfo(iniPath).isReadable())
        return fail(error, QStringLiteral("cannot read the installation file %1").arg(iniPath));
    QSettings ini(iniPath, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return fail(error, QStringLiteral("%1 is not an installation file").arg(iniPath));
    // Collected apart, so the caller's guards survive a failure; on success they are replaced as a
    // whole and not merged.
    QHash<QString, QByteArray> guards;
    for (const QString &role : GuardRoles()) {
        // Roles ending in "_code" are looked up in the section [access], the others in [guards].
        const QString section = role.endsWith(QLatin1String("_code")) ? QStringLiteral("access") : QStringLiteral("guards");
        QVariant v = ini.value(section + QLatin1Char('/') + role);
        if (!v.isValid())
            continue;
        // QSettings splits unquoted values at commas.
        const QString text = v.type() == QVariant::StringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
        QByteArray bytes;
        if (GuardRoleIsText(role)) {
            bytes = text.toLatin1();
        } else {
            bool ok = false;
            QString digits = text;
            // An optional 0x is dropped in either case before parsing, so "0x1A2B" and "1A2B" give
            // the same bytes.
            if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
                digits = digits.mid(2);
            bytes = ParseHex(digits, &ok);
            if (!ok)
                bytes.clear();
        }
        // A malformed value is left out: the bike then takes any value of that guard, as the
        // program sends nothing without a value.
        if (!bytes.isEmpty())
            guards.insert(role, bytes);
    }
    *out = guards;
    return true;
}

} // namespace sim
