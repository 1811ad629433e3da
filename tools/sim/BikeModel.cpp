#include "BikeModel.h"

#include "SimCommands.h"

namespace sim {

namespace {
QString hexId(quint32 id) { return QStringLiteral("0x") + QString::number(id, 16).toUpper(); }
} // namespace

Address Classify(quint32 id)
{
    Address a;
    if (id > 0xFFFF)
        return a;
    if (id >= 0x2A0 && id <= 0x2BF)
        return {true, id - 0x20, Node::ExtensionBattery, true};
    if (id >= 0x280 && id <= 0x29F)
        return {true, id, Node::MainBattery, false};
    const quint32 hi = id >> 8;
    switch (hi) {
    case 0x00: case 0x01: case 0x02: case 0x06:
        return {true, id, Node::Controller, false};
    case 0x03:
        return {true, id, Node::Display, false};
    case 0x10: case 0x11: case 0x12: case 0x16:
        return {true, id - 0x1000, Node::SecondController, true};
    case 0x13:
        return {true, id - 0x1000, Node::Display, true};
    default:
        return a;
    }
}

quint32 InForm(quint32 normal, bool second)
{
    if (!second)
        return normal;
    if (normal >= 0x280 && normal <= 0x29F)
        return normal + 0x20;
    return normal + 0x1000;
}

void BikeModel::SetScenario(const Scenario &scenario)
{
    memory = scenario.values;
    for (int i = 0; i < NodeCount; ++i)
        present[i] = scenario.present[i];
    ackWrites = scenario.ackWrites;
}

QByteArray BikeModel::Value(quint32 id, int index) const
{
    return memory.value(ValueKey(id, index));
}

void BikeModel::SetValue(quint32 id, const QByteArray &data, int index)
{
    QByteArray v = data.left(8);
    v.append(QByteArray(8 - v.size(), '\0'));
    memory.insert(ValueKey(id, index), v);
}

BikeModel::Outcome BikeModel::Handle(quint32 id, const QByteArray &rawData)
{
    Outcome out;
    QByteArray data = rawData.left(8);
    data.append(QByteArray(8 - data.size(), '\0'));

    const Address a = Classify(id);
    if (!a.valid) {
        out.notes << QStringLiteral("no node answers identifier %1").arg(hexId(id));
        return out;
    }
    if (!present[int(a.node)]) {
        out.notes << QStringLiteral("%1 is absent: %2 unanswered").arg(NodeName(a.node), hexId(id));
        return out;
    }
    const CommandRule *rule = FindRule(a.normal);
    if (!rule) {
        out.notes << QStringLiteral("unknown command %1 (%2): unanswered").arg(hexId(id), NodeName(a.node));
        return out;
    }
    const QString name = QLatin1String(rule->name);

    switch (rule->kind) {
    case RuleKind::Read: {
        const QByteArray v = memory.value(ValueKey(id));
        if (v.isEmpty())
            out.notes << QStringLiteral("%1 (%2): no stored answer, unanswered").arg(name, hexId(id));
        else
            out.answers.append({id, v});
        break;
    }
    case RuleKind::Control: {
        out.notes << QStringLiteral("control %1 (%2): not modelled").arg(name, hexId(id));
        const QByteArray v = memory.value(ValueKey(id));
        if (!v.isEmpty())
            out.answers.append({id, v});
        break;
    }
    case RuleKind::Indexed: {
        quint64 index = 0;
        for (int i = rule->indexWidth - 1; i >= 0; --i)
            index = index << 8 | quint8(data.at(rule->indexOffset + i));
        const quint32 reply = InForm(rule->read, a.second);
        for (int i = 0; i < rule->replies; ++i) {
            const QByteArray v = memory.value(ValueKey(reply, int(index) + i));
            if (v.isEmpty())
                break;
            out.answers.append({reply, v});
        }
        if (out.answers.isEmpty())
            out.notes << QStringLiteral("%1 (%2) index %3: no stored answer, unanswered").arg(name, hexId(id)).arg(index);
        break;
    }
    case RuleKind::Write: {
        memory.insert(ValueKey(id), data);
        quint32 read = rule->read;
        int shift = 0;
        if (rule->selector != Selector::None) {
            const int mode = quint8(data.at(0));
            if (mode < 1 || mode > 5) {
                out.notes << QStringLiteral("%1 (%2): mode %3 out of 1-5, not stored").arg(name, hexId(id)).arg(mode);
                break;
            }
            if (rule->selector == Selector::ModeRead)
                read += quint32(mode);
            else
                shift = mode - 1;
        }
        if (read != 0) {
            const QVector<Span> spans = rule->spans.isEmpty() ? QVector<Span>{{0, 0, 7}} : rule->spans;
            for (const Span &s : spans) {
                const quint64 key = ValueKey(InForm(s.read ? s.read : read, a.second));
                QByteArray v = memory.value(key, QByteArray(8, '\0'));
                for (int k = 0; k < s.length; ++k) {
                    const int to = s.to + shift + k;
                    if (to < 8)
                        v[to] = data.at(s.from + k);
                }
                memory.insert(key, v);
            }
        }
        if (ackWrites)
            out.answers.append({id, data});
        break;
    }
    }
    return out;
}

} // namespace sim
