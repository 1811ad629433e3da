#include "Scenario.h"

#include "BikeModel.h"
#include "SimWire.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace sim {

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

quint64 ValueKey(quint32 id, int index)
{
    return quint64(quint32(index + 1)) << 32 | id;
}

quint32 KeyId(quint64 key) { return quint32(key & 0xFFFFFFFFu); }

int KeyIndex(quint64 key) { return int(key >> 32) - 1; }

bool ParseValue(const QString &text, QByteArray *out, int width)
{
    QByteArray bytes;
    if (text.startsWith(QLatin1String("text:"))) {
        const QString t = text.mid(5);
        bytes = t.toLatin1();
        if (QString::fromLatin1(bytes) != t)
            return false;
    } else {
        bool ok = false;
        bytes = ParseHex(text, &ok);
        if (!ok)
            return false;
    }
    if (bytes.size() > width)
        return false;
    bytes.append(QByteArray(width - bytes.size(), '\0'));
    *out = bytes;
    return true;
}

namespace {

bool parseId(const QString &text, quint32 *id)
{
    static const QRegularExpression re(QStringLiteral("^0x([0-9A-Fa-f]{1,8})$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    *id = m.captured(1).toUInt(nullptr, 16);
    return true;
}

bool parseKey(const QString &text, quint64 *key)
{
    const int hash = text.indexOf(QLatin1Char('#'));
    quint32 id = 0;
    if (!parseId(hash < 0 ? text : text.left(hash), &id))
        return false;
    int index = -1;
    if (hash >= 0) {
        bool ok = false;
        index = text.mid(hash + 1).toInt(&ok);
        if (!ok || index < 0)
            return false;
    }
    *key = ValueKey(id, index);
    return true;
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool ParseScenario(const QByteArray &json, Scenario *out, QString *error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (doc.isNull())
        return fail(error, QStringLiteral("not JSON: %1 at offset %2").arg(pe.errorString()).arg(pe.offset));
    if (!doc.isObject())
        return fail(error, QStringLiteral("the scenario must be a JSON object"));
    const QJsonObject root = doc.object();
    Scenario s;
    bool mirrorSecond = false;
    bool mirrorExtension = false;

    for (auto it = root.begin(); it != root.end(); ++it) {
        const QString key = it.key();
        if (key.startsWith(QLatin1Char('_')))
            continue;   // comments
        const QJsonValue v = it.value();
        if (key == QLatin1String("description")) {
            s.description = v.toString();
        } else if (key == QLatin1String("ackWrites")) {
            if (!v.isBool())
                return fail(error, QStringLiteral("\"ackWrites\" must be true or false"));
            s.ackWrites = v.toBool();
        } else if (key == QLatin1String("adapter")) {
            const QJsonObject a = v.toObject();
            for (auto at = a.begin(); at != a.end(); ++at) {
                if (at.key().startsWith(QLatin1Char('_')))
                    continue;
                QByteArray bytes;
                const int width = at.key() == QLatin1String("probeAnswerId") ? 4 : 8;
                if (!ParseValue(at.value().toString(), &bytes, width) || at.value().toString().isEmpty())
                    return fail(error, QStringLiteral("adapter \"%1\": not %2 bytes of hex or text").arg(at.key()).arg(width));
                if (at.key() == QLatin1String("firmware"))
                    s.adapterFirmware = bytes;
                else if (at.key() == QLatin1String("bootFirmware"))
                    s.adapterBootFirmware = bytes;
                else if (at.key() == QLatin1String("probeAnswerId"))
                    s.probeAnswerId = bytes;
                else
                    return fail(error, QStringLiteral("adapter: unknown key \"%1\"").arg(at.key()));
            }
        } else if (key == QLatin1String("nodes") || key == QLatin1String("mirror")) {
            const QJsonObject n = v.toObject();
            for (auto nt = n.begin(); nt != n.end(); ++nt) {
                if (nt.key().startsWith(QLatin1Char('_')))
                    continue;
                if (!nt.value().isBool())
                    return fail(error, QStringLiteral("%1 \"%2\" must be true or false").arg(key, nt.key()));
                const bool on = nt.value().toBool();
                if (key == QLatin1String("mirror")) {
                    if (nt.key() == QLatin1String("secondController"))
                        mirrorSecond = on;
                    else if (nt.key() == QLatin1String("extensionBattery"))
                        mirrorExtension = on;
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
            const QJsonObject vals = v.toObject();
            for (auto vt = vals.begin(); vt != vals.end(); ++vt) {
                if (vt.key().startsWith(QLatin1Char('_')))
                    continue;
                quint64 k = 0;
                if (!parseKey(vt.key(), &k))
                    return fail(error, QStringLiteral("values: \"%1\" is not an identifier like 0x110 or 0x271#1").arg(vt.key()));
                QByteArray bytes;
                if (!vt.value().isString() || !ParseValue(vt.value().toString(), &bytes))
                    return fail(error, QStringLiteral("values \"%1\": not up to 8 bytes of hex or text:").arg(vt.key()));
                s.values.insert(k, bytes);
            }
        } else if (key == QLatin1String("periodic")) {
            for (const QJsonValue &p : v.toArray()) {
                const QJsonObject o = p.toObject();
                quint32 id = 0;
                if (!parseId(o.value(QLatin1String("id")).toString(), &id))
                    return fail(error, QStringLiteral("periodic: each entry needs an \"id\" like 0x18A"));
                const int ms = o.value(QLatin1String("intervalMs")).toInt(0);
                if (ms < 10)
                    return fail(error, QStringLiteral("periodic %1: \"intervalMs\" must be 10 or more").arg(o.value(QLatin1String("id")).toString()));
                s.periodic.append({id, ms});
            }
        } else {
            return fail(error, QStringLiteral("unknown key \"%1\"").arg(key));
        }
    }

    // Copies for the second controller and the extension battery, unless given explicitly.
    const auto base = s.values;
    for (auto it = base.begin(); it != base.end(); ++it) {
        const Address a = Classify(KeyId(it.key()));
        if (!a.valid || a.second)
            continue;
        const bool copy = (a.node == Node::Controller && mirrorSecond) || (a.node == Node::MainBattery && mirrorExtension);
        if (!copy)
            continue;
        const quint64 twin = ValueKey(InForm(a.normal, true), KeyIndex(it.key()));
        if (!s.values.contains(twin))
            s.values.insert(twin, it.value());
    }

    *out = s;
    return true;
}

bool LoadScenario(const QString &path, Scenario *out, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    QString e;
    if (!ParseScenario(f.readAll(), out, &e))
        return fail(error, QStringLiteral("%1: %2").arg(path, e));
    return true;
}

} // namespace sim
