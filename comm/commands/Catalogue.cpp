/*
 * Turns a row of the command table and a form into the bytes of one adapter frame. Build checks
 * the row and the form, then the row's kind picks either the path that assembles identifier and
 * data from the table or one of the hand-built frames. An empty array at any step means there is
 * no frame to send. The installation settings and UpdateTargetKind are read while building, so the
 * same row can give different bytes on later calls, and the update kind has to be set before an
 * erase or finish frame is built.
 */
#include "Catalogue.h"

#include "Frames.h"
#include "Globals.h"
#include "InstallSettings.h"

#include <QDebug>
#include <QHash>
#include <optional>

namespace Catalogue {

namespace {

const Command table[] = {
#include "CatalogueTable.inc"
};
constexpr int tableSize = int(sizeof(table) / sizeof(table[0]));

// Update kinds (SelectUpdateType) that the hand-built frames tell apart.
constexpr int KindDongle = UpdateDongle;

// --- data field ------------------------------------------------------------------------------

// The eight data bytes of a device or update frame, or nothing when a setting is absent.
std::optional<QByteArray> composeData(const Command &c, const QByteArray &param)
{
    QByteArray data;
    for (int i = 0; i < c.itemCount; ++i) {
        const Item &item = c.items[i];
        switch (item.type) {
        case Item::Bytes:
            // The stored size is used because the fixed bytes may contain zeros, which would end a
            // C string.
            data.append(item.text, item.size);
            break;
        case Item::Setting: {
            // One absent setting drops the whole frame, not just this item.
            const auto value = InstallSettings::Instance().Require(item.text);
            if (!value)
                return std::nullopt;
            data.append(*value);
            break;
        }
        case Item::Param:
            // The parameter gets only the room left: after three fixed bytes at most five of its
            // bytes fit. qMax keeps the count from going negative when the earlier items already
            // exceed eight.
            data.append(param.left(qMax(0, 8 - data.size())));
            break;
        }
    }
    return Frames::Fit(data, 8);
}

// --- hand-built frames --------------------------------------------------------------

// An adapter command without payload: start byte, command code, zeros, sum, end byte.
QByteArray adapterCommand(int length, quint8 command)
{
    QByteArray f = Frames::Envelope(length, command);
    Frames::Seal(f);
    return f;
}

// A built frame with another command code in byte 1, checksum recomputed.
QByteArray withCommand(QByteArray frame, quint8 command)
{
    // Byte 1 is part of the sum, so the frame has to be sealed again. The parameter is a copy, and
    // the caller's frame keeps its own code.
    frame[1] = char(command);
    Frames::Seal(frame);
    return frame;
}

QByteArray buildBaudRate(const QByteArray &param)
{
    QByteArray f = Frames::Envelope(Frames::Length20, 0x20);
    // Only the first byte of param is used; an empty one gives code 00 instead of a read past its
    // end.
    f[8] = param.isEmpty() ? '\0' : param.at(0);
    Frames::Seal(f);
    return f;
}

QByteArray buildDongleCheck()
{
    QByteArray f = Frames::Envelope(Frames::Length20, 0x29);
    f[7] = 0x02;
    Frames::Seal(f);
    return f;
}

QByteArray buildSwitch(Form form, const QByteArray &fw)
{
    switch (form) {
    case Form::F20: {
        QByteArray f = Frames::Envelope(Frames::Length20, 0x14);
        // Eight bytes replace eight, so the frame keeps its length and byte 16 stays where the
        // next line writes it.
        f.replace(8, 8, Frames::Fit(fw, 8));
        f[16] = 0x08;
        Frames::Seal(f);
        return f;
    }
    case Form::F12:
        return Frames::InitialIspFrame12(QByteArray(4, '\0'), fw);
    case Form::F24:   // the old adapter has no switch check: nothing is sent
    case Form::Plain:
        break;
    }
    return QByteArray();
}

// Erase: identifier fw[0]; data fw[1]-fw[4] and the maker tag. The new adapter gets a device
// frame (command E0 for the adapter's own update), the old adapter always command E0.
QByteArray buildErase(Form form, const QByteArray &fw)
{
    const auto tag = InstallSettings::Instance().Require(Setting::MakerTag);
    if (!tag)
        return QByteArray();
    // Padding to five bytes makes a short parameter usable: AA BB gives the identifier 00 00 00 AA
    // and the data BB 00 00 00 followed by the tag.
    const QByteArray p = Frames::Fit(fw, 5);
    const QByteArray id = QByteArray(3, '\0') + p.left(1);
    const QByteArray data = p.mid(1, 4) + *tag;
    switch (form) {
    case Form::F20: {
        const QByteArray f = Frames::InitialCanFrame20(id, data);
        return UpdateTargetKind.load() == KindDongle ? withCommand(f, 0xE0) : f;
    }
    case Form::F24:
        return withCommand(Frames::InitialCanFrame24(Frames::Reversed(id), data), 0xE0);
    case Form::F12:
        return Frames::InitialCanFrame12(id, data);
    case Form::Plain:
        break;
    }
    return QByteArray();
}

// The finish identifier of the 20 and 12 forms by update kind.
quint8 finishIdentifier(int kind)
{
    // Kinds without a case, the dongle among them, get 09.
    switch (kind) {
    case UpdateBattery: return 0x49;
    case UpdateBle: return 0x59;
    case UpdateDisplay: return 0x79;
    case UpdateOther: return 0x89;
    case UpdateQ4Q: return 0x99;
    case UpdateBatteryOld: return 0x19;
    case UpdateSecondBattery: return 0x89;
    default: return 0x09;
    }
}

QByteArray buildFinish(Form form)
{
    // Read once, so that the identifier, the dongle test and the table lookups agree even if the
    // kind changes meanwhile.
    const int kind = UpdateTargetKind.load();
    switch (form) {
    case Form::F20: {
        const QByteArray id = QByteArray(3, '\0') + char(finishIdentifier(kind));
        const QByteArray f = Frames::InitialCanFrame20(id);
        return kind == KindDongle ? withCommand(f, 0xE4) : f;
    }
    case Form::F12:
        return Frames::InitialCanFrame12(QByteArray(3, '\0') + char(finishIdentifier(kind)));
    case Form::F24: {
        // Target byte [4] and target number [8]; defined for kinds 0 to 5 only (the open
        // point): for the others the old adapter gets nothing.
        static const quint8 targetByte[] = {0x09, 0x19, 0x29, 0x39, 0x39, 0x09};
        static const quint8 targetNumber[] = {0x00, 0x01, 0x02, 0x03, 0x03, 0x00};
        // This test guards the two array lookups below, so its limit must follow the length of
        // both tables.
        if (kind < 0 || kind > 5) {
            qWarning().noquote() << QStringLiteral(
                "InitialFinishUpdate24: the old adapter has no finish target for update kind %1; nothing was sent.")
                                        .arg(kind);
            return QByteArray();
        }
        // The target byte leads here but comes last in the other forms, because the 24 form
        // carries the identifier reversed. Kind 2 gives 29 00 00 00 with data byte 02.
        const QByteArray id = QByteArray(1, char(targetByte[kind])) + QByteArray(3, '\0');
        const QByteArray data = QByteArray(1, char(targetNumber[kind]));
        return withCommand(Frames::InitialCanFrame24(id, data), 0xE4);
    }
    case Form::Plain:
        break;
    }
    return QByteArray();
}

// Device and update frames: identifier and data through the builders .
QByteArray buildFromData(const Command &c, Form form, const QByteArray &param)
{
    // Handled before composeData, since this frame uses neither the row's identifier nor its data.
    if (c.kind == Kind::FwQuery && form == Form::F24)
        return adapterCommand(Frames::Length24, 0xF2);
    const auto data = composeData(c, param);
    if (!data)
        return QByteArray();
    // Identifier 0x12345678 becomes 12 34 56 78 here, and 78 56 34 12 once reversed for the 24
    // form.
    const QByteArray id = Frames::BigEndianBytes(c.id);
    switch (form) {
    case Form::F20:
        return c.kind == Kind::Isp ? Frames::InitialIspFrame20(id, *data) : Frames::InitialCanFrame20(id, *data);
    case Form::F24: {
        const QByteArray f = Frames::InitialCanFrame24(Frames::Reversed(id), *data);
        return c.kind == Kind::Can00 ? withCommand(f, 0x00) : f;
    }
    case Form::F12:
        return c.kind == Kind::Isp || c.kind == Kind::FwQuery ? Frames::InitialIspFrame12(id, *data)
                                                              : Frames::InitialCanFrame12(id, *data);
    case Form::Plain:
        break;
    }
    return QByteArray();
}

} // namespace

QString Suffix(Form form)
{
    switch (form) {
    case Form::F20: return QStringLiteral("20");
    case Form::F24: return QStringLiteral("24");
    case Form::F12: return QStringLiteral("12");
    case Form::Plain: break;
    }
    return QString();
}

bool Command::Has(Form form) const
{
    switch (form) {
    case Form::F20: return forms & Form20;
    case Form::F24: return forms & Form24;
    case Form::F12: return forms & Form12;
    case Form::Plain: return forms & FormPlain;
    }
    return false;
}

int Count()
{
    return tableSize;
}

const Command &At(int index)
{
    Q_ASSERT(index >= 0 && index < tableSize);
    return table[index];
}

int Find(const QString &name)
{
    // Built on the first call and kept. Should two rows share a name, the later one wins, because
    // insert replaces the value.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int i = 0; i < tableSize; ++i)
            h.insert(QLatin1String(table[i].name), i);
        return h;
    }();
    return index.value(name, -1);
}

int MethodCount()
{
    int n = 0;
    for (const Command &c : table)
        for (Form f : {Form::F20, Form::F24, Form::F12, Form::Plain})
            n += c.Has(f) ? 1 : 0;
    return n;
}

QByteArray Build(int index, Form form, const QByteArray *param)
{
    if (index < 0 || index >= tableSize)
        return QByteArray();
    const Command &c = table[index];
    if (!c.Has(form))
        return QByteArray();
    // A null param and an empty one are the same to the builders below.
    const QByteArray p = param ? *param : QByteArray();
    switch (c.kind) {
    case Kind::Can:
    case Kind::Isp:
    case Kind::Can00:
    case Kind::FwQuery:
        return buildFromData(c, form, p);
    case Kind::Probe:
        return adapterCommand(Frames::Length24, 0xF0);
    case Kind::BaudRate:
        return buildBaudRate(p);
    case Kind::DongleCheck:
        return buildDongleCheck();
    case Kind::Switch:
        return buildSwitch(form, p);
    case Kind::Erase:
        return buildErase(form, p);
    case Kind::Finish:
        return buildFinish(form);
    }
    return QByteArray();
}

} // namespace Catalogue
