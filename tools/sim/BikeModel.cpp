/*
 * Simulates how the bike's nodes answer bus commands from a store of 8-byte values keyed by
 * identifier and index. SetScenario loads the store; Handle then takes a frame, finds its node and
 * rule, checks the guards, and reads or changes the store as the rule's kind says. Second-unit
 * identifiers are reduced to the first unit's form for looking up rules and moved back by InForm
 * for reaching stored values. Results come back as an Outcome of answers, extra frames and notes
 * that explain silence as well as changes.
 */
#include "BikeModel.h"

#include "SimCommands.h"
#include "SimWire.h"

#include <cstring>

namespace sim {

namespace {
// Only the digits are upper-cased, so the prefix stays "0x".
QString hexId(quint32 id) { return QStringLiteral("0x") + QString::number(id, 16).toUpper(); }
} // namespace

// Gives the node and the first unit's form of an identifier. For example 0x2A5 becomes 0x285 on
// the extension battery, and 0x110F becomes 0x10F on the second controller. An identifier outside
// the known ranges returns an Address that is not valid.
Address Classify(quint32 id)
{
    Address a;
    if (id > 0xFFFF)
        return a;
    // The battery ranges come before the switch on the high byte, because page 0x02 otherwise
    // belongs to the controller.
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
    // The display has no second node: 0x13xx is marked second but shares the presence flag of
    // 0x03xx.
    case 0x13:
        return {true, id - 0x1000, Node::Display, true};
    default:
        return a;
    }
}

// Moves a first-unit identifier to the second unit: 0x285 becomes 0x2A5, since the batteries lie
// 0x20 apart, and 0x10F becomes 0x110F.
quint32 InForm(quint32 normal, bool second)
{
    if (!second)
        return normal;
    if (normal >= 0x280 && normal <= 0x29F)
        return normal + 0x20;
    return normal + 0x1000;
}

// Replaces the whole state, so values written before are lost. memory changes with the commands,
// while factory keeps the starting values for the Restore effect.
void BikeModel::SetScenario(const Scenario &scenario)
{
    memory = scenario.values;
    factory = scenario.values;
    guards = scenario.guards;
    autolearn = scenario.autolearn;
    for (int i = 0; i < NodeCount; ++i)
        present[i] = scenario.present[i];
    ackWrites = scenario.ackWrites;
}

// Returns an empty array when nothing is stored, which Handle treats as having no answer.
QByteArray BikeModel::Value(quint32 id, int index) const
{
    return memory.value(ValueKey(id, index));
}

void BikeModel::SetValue(quint32 id, const QByteArray &data, int index)
{
    // Keeps stored values at exactly 8 bytes, which the byte-wise changes in Apply and Handle rely
    // on: 3 bytes gain five zeros, 10 lose the last two.
    QByteArray v = data.left(8);
    v.append(QByteArray(8 - v.size(), '\0'));
    memory.insert(ValueKey(id, index), v);
}

void BikeModel::RemoveValue(quint32 id, int index)
{
    memory.remove(ValueKey(id, index));
}

void BikeModel::StoreAll(const QHash<quint64, QByteArray> &values)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        SetValue(KeyId(it.key()), it.value(), KeyIndex(it.key()));
}

// Returns one text per guard that does not match; an empty list lets the command through. It takes
// the first unit's form, so both units share the guard specifications.
QStringList BikeModel::WrongGuards(quint32 normal, const QByteArray &data) const
{
    QStringList wrong;
    if (guards.isEmpty())
        return wrong;
    for (const GuardSpec &g : GuardsOf(normal)) {
        const QByteArray want = guards.value(QLatin1String(g.role));
        if (want.isEmpty())
            continue;   // the installation does not say: take any value
        const QByteArray got = data.mid(g.offset, g.width);
        // The expected value is cut or zero-filled to the guard's width before comparing: "AB" at
        // width 4 must arrive as A, B and two zero bytes.
        if (got != want.left(g.width).leftJustified(g.width, '\0'))
            wrong << QStringLiteral("%1 %2 where %3 is due").arg(QLatin1String(g.role), Hex(got), Hex(want));
    }
    return wrong;
}

namespace {

// A key of the first controller's (main battery's) form in the form of `address`.
quint64 inFormKey(quint64 key, const Address &address)
{
    // A key that belongs to no node, or an address of the first unit, leaves the key as it is. The
    // index is kept in either case.
    const Address k = Classify(KeyId(key));
    if (!k.valid || !address.second)
        return key;
    return ValueKey(InForm(k.normal, true), KeyIndex(key));
}

} // namespace

// Carries out one side effect of a command on the stored values and notes the reason. data must
// already hold 8 bytes, as Handle ensures, because effects index it directly.
void BikeModel::Apply(const Effect &e, const Address &a, const QByteArray &data, QStringList *notes)
{
    const quint64 key = ValueKey(InForm(e.read, a.second));
    switch (e.kind) {
    case EffectKind::Flag: {
        // A value not stored yet starts as eight zeros, so setting a flag also creates an answer
        // for its read.
        QByteArray v = memory.value(key, QByteArray(8, '\0'));
        const bool on = e.flag == FlagValue::On || (e.flag == FlagValue::FromData && data.at(e.from) != 0);
        // Only the mask's bits change: 0x05 with mask 0x02 switched on gives 0x07, and with mask
        // 0x04 switched off gives 0x01.
        v[e.to] = char(on ? quint8(v.at(e.to)) | e.mask : quint8(v.at(e.to)) & ~e.mask);
        memory.insert(key, v);
        break;
    }
    case EffectKind::Zero: {
        // Unlike a flag, zeroing creates no value, and it leaves without a note when there is
        // nothing to clear.
        if (!memory.contains(key))
            return;
        QByteArray v = memory.value(key);
        v.replace(e.to, e.length, QByteArray(e.length, '\0'));
        memory.insert(key, v);
        break;
    }
    case EffectKind::Restore: {
        int restored = 0;
        for (quint32 read : SettingReads()) {
            const quint64 k = ValueKey(InForm(read, a.second));
            // Classified again after InForm, so a reset touches just the settings of the addressed
            // node. Settings without a starting value keep what they have.
            if (Classify(KeyId(k)).node != a.node || !factory.contains(k))
                continue;
            memory.insert(k, factory.value(k));
            ++restored;
        }
        notes->append(QStringLiteral("%1 (%2 values)").arg(QLatin1String(e.why)).arg(restored));
        // Returns because the note with the count is already written; the common one at the end
        // would repeat the reason.
        return;
    }
    case EffectKind::MotorParameter: {
        // The chain answers in the controller's number form: a float on generation R (0x10F d0
        // 'R'), else a count of 2^-20.
        const double value = double(quint32(quint8(data.at(0))) | quint32(quint8(data.at(1))) << 8
                                    | quint32(quint8(data.at(2))) << 16 | quint32(quint8(data.at(3))) << 24) * 1e-6;
        const bool generationR = memory.value(ValueKey(InForm(0x10F, a.second))).startsWith('R');
        quint32 raw = 0;
        if (generationR) {
            const float f = float(value);
            // Copies the bit pattern instead of converting the number: 1.5 becomes 0x3FC00000.
            std::memcpy(&raw, &f, sizeof raw);
        } else {
            // The same 1.5 becomes 1572864 here.
            raw = quint32(qRound64(value * 1048576.0));
        }
        const quint64 k = ValueKey(InForm(e.read, a.second), e.index);
        QByteArray v = memory.value(k);
        // Without a stored 8-byte answer a template is used. fromRawData merely points at the
        // literal; the first write below makes the array take its own copy.
        if (v.size() != 8)
            v = QByteArray::fromRawData("\x00\x03\x00\x00\x00\x00\x00\x00", 8);
        v[2] = char(e.index);
        // The value goes into bytes 4 to 7, lowest byte first, so 0x3FC00000 is stored as 00 00 C0
        // 3F.
        for (int i = 0; i < 4; ++i)
            v[4 + i] = char(raw >> (8 * i));
        memory.insert(k, v);
        break;
    }
    }
    notes->append(QLatin1String(e.why));
}

// Plays one scenario stage for the addressed controller. It is const and leaves memory alone:
// values the stage produces travel in the answer's store.
void BikeModel::Autolearn(quint32 id, const Address &a, const QByteArray &data, Outcome *out) const
{
    const int code = quint8(data.at(4));   // data 0-3: the auto-learn guard, then the page's stage code
    const auto it = autolearn.find(code);
    if (it == autolearn.end()) {
        out->notes << QStringLiteral("auto-learn stage %1 unknown to the scenario: unanswered").arg(code);
        return;
    }
    const AutolearnStage &st = it.value();
    // Copied by value because the identifier is rewritten for the second unit. The frames go out
    // even for a stage that does not answer.
    for (TimedFrame f : st.frames) {
        const Address fa = Classify(f.id);
        if (fa.valid)
            f.id = InForm(fa.normal, a.second);
        out->frames << f;
    }
    if (!st.answers) {
        out->notes << QStringLiteral("auto-learn stage %1: never answers").arg(code);
        return;
    }
    Answer answer{id, st.answer, st.delayMs, {}};
    // The scenario's keys are moved to the addressed unit's form, so a second controller's run
    // yields its own values.
    for (auto v = st.values.begin(); v != st.values.end(); ++v)
        answer.store.insert(inFormKey(v.key(), a), v.value());
    out->answers << answer;
    out->notes << QStringLiteral("auto-learn stage %1: answers %2 after %3 ms").arg(code).arg(Hex(st.answer)).arg(st.delayMs);
}

// Processes one received frame. An unknown identifier, an absent node, a missing rule or a wrong
// guard each end it early with a note and no answer, before anything is stored.
BikeModel::Outcome BikeModel::Handle(quint32 id, const QByteArray &rawData)
{
    Outcome out;
    // Short frames are zero-filled, so the fixed offsets used further down stay inside the array.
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
    const QStringList wrong = WrongGuards(a.normal, data);
    if (!wrong.isEmpty()) {
        out.notes << QStringLiteral("%1 (%2): wrong guard (%3), ignored").arg(name, hexId(id), wrong.join(QStringLiteral("; ")));
        return out;
    }

    switch (rule->kind) {
    case RuleKind::Read: {
        // Looked up by the identifier as received, not the normal form, so each unit answers with
        // its own value.
        const QByteArray v = memory.value(ValueKey(id));
        if (v.isEmpty())
            out.notes << QStringLiteral("%1 (%2): no stored answer, unanswered").arg(name, hexId(id));
        else
            out.answers.append({id, v, 0, {}});
        break;
    }
    case RuleKind::Control: {
        // With auto-learn stages in the scenario, the stage alone decides the reply. Without them
        // the command is handled like any other control.
        if (a.normal == 0x1FD && !autolearn.isEmpty()) {
            Autolearn(id, a, data, &out);
            break;
        }
        const QVector<Effect> effects = EffectsOf(a.normal);
        for (const Effect &e : effects)
            Apply(e, a, data, &out.notes);
        // Read after the effects, so the answer shows any change they made to it.
        const QByteArray v = memory.value(ValueKey(id));
        if (!v.isEmpty())
            out.answers.append({id, v, 0, {}});
        else if (effects.isEmpty())
            out.notes << QStringLiteral("control %1 (%2): no effect modelled").arg(name, hexId(id));
        break;
    }
    case RuleKind::Indexed: {
        // Assembled from the highest byte down, because the lowest comes first in the frame: 34 12
        // gives 0x1234.
        quint64 index = 0;
        for (int i = rule->indexWidth - 1; i >= 0; --i)
            index = index << 8 | quint8(data.at(rule->indexOffset + i));
        const quint32 reply = InForm(rule->read, a.second);
        for (int i = 0; i < rule->replies; ++i) {
            // One request may bring several replies with consecutive indices: index 5 with three
            // replies gives 5, 6 and 7. The first gap ends the series.
            const QByteArray v = memory.value(ValueKey(reply, int(index) + i));
            if (v.isEmpty())
                break;
            out.answers.append({reply, v, 0, {}});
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
                // Leaves the switch, so no read value changes, no effect runs and no
                // acknowledgement goes out.
                break;
            }
            // The mode picks either a separate read or a byte within one: mode 3 adds 3 to the
            // read identifier, or moves the target by 2 bytes.
            if (rule->selector == Selector::ModeRead)
                read += quint32(mode);
            else
                shift = mode - 1;
        }
        if (read != 0) {
            const QVector<Span> spans = rule->spans.isEmpty() ? QVector<Span>{{0, 0, 7}} : rule->spans;
            for (const Span &s : spans) {
                // A span may name its own read, so a single write can feed several answers.
                const quint64 key = ValueKey(InForm(s.read ? s.read : read, a.second));
                QByteArray v = memory.value(key, QByteArray(8, '\0'));
                for (int k = 0; k < s.length; ++k) {
                    const int to = s.to + shift + k;
                    // Bytes shifted past the end are dropped: target 6 with shift 4 would be 10.
                    // Bytes outside the span keep their earlier value.
                    if (to < 8)
                        v[to] = data.at(s.from + k);
                }
                memory.insert(key, v);
            }
        }
        // Runs after the spans are stored, so effects work on the new values.
        for (const Effect &e : EffectsOf(a.normal))
            Apply(e, a, data, &out.notes);
        // The acknowledgement echoes the written data, zero-filled to 8 bytes, under the
        // identifier received.
        if (ackWrites)
            out.answers.append({id, data, 0, {}});
        break;
    }
    }
    return out;
}

} // namespace sim
