// "serial.dat": the stored connection settings, through the decoder the loader uses and on into
// what Connect and the settings dialog make of them.
//
// Invariants: a file that is not read whole gives the default record; a file that is read gives a
// record that writes back to the same bytes (the port name's null form aside) and reads back equal;
// its bit-rate code becomes a known label or "UnKnow", and a choice of the dialog's five entries.

#include "ByteHelpers.h"
#include "FuzzSupport.h"
#include "Globals.h"
#include "Protocal20.h"
#include "Protocal24.h"
#include "SerialInfoDialog.h"
#include "SerialSettings.h"

namespace {
bool Same(const SerialInfoStruct &a, const SerialInfoStruct &b)
{
    return a.portName == b.portName && a.baudRate == b.baudRate && a.dataBits == b.dataBits && a.parity == b.parity
        && a.stopBits == b.stopBits && a.flowControl == b.flowControl && a.canBaudCode == b.canBaudCode;
}

bool KnownLabel(const QString &label)
{
    static const QStringList labels{"100K BPS", "125K BPS", "250K BPS", "500K BPS", "1M BPS", "UnKnow"};
    return labels.contains(label);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const LoadedSerialSetting loaded = DecodeSerialSetting(bytes);
    if (!loaded.read) {
        FUZZ_CHECK(Same(loaded.setting, SerialInfoStruct()), QStringLiteral("an unread file changed the record"));
        return 0;
    }
    const SerialInfoStruct &s = loaded.setting;
    FUZZ_CHECK(!s.portName.isNull(), QStringLiteral("null port name"));
    const QByteArray again = EncodeSerialSetting(s);
    const bool nullName = bytes.startsWith(QByteArray(4, char(0xFF)));
    if (!nullName)
        FUZZ_CHECK(bytes.startsWith(again), QStringLiteral("written back as %1").arg(QString::fromLatin1(again.toHex())));
    const LoadedSerialSetting reread = DecodeSerialSetting(again);
    FUZZ_CHECK(reread.read && Same(reread.setting, s), QStringLiteral("the record does not read back equal"));

    const QString code = ByteArrayToHexString(s.canBaudCode, false);
    FUZZ_CHECK(KnownLabel(Protocal20::CanBaudLabel(code)), Protocal20::CanBaudLabel(code));
    FUZZ_CHECK(KnownLabel(Protocal24::CanBaudLabel(code)), Protocal24::CanBaudLabel(code));
    const int index = SerialInfoDialog::CanBaudIndexForCode(s.canBaudCode);
    FUZZ_CHECK(index >= 0 && index < 5, QStringLiteral("bit-rate entry %1").arg(index));

    // Connect takes the stored record while no port is chosen.
    ResetProcessValues();
    FUZZ_CHECK(AdoptStoredSetting(s, Protocal20::CanBaudLabel(code)), QStringLiteral("stored record not taken"));
    FUZZ_CHECK(Same(CurrentSerialSetting(), s) && CurrentPortName() == s.portName, QStringLiteral("stored record taken changed"));
    return 0;
}
