// "quve.pri", the hidden options file, through its one reader.
//
// Invariants: the status is what the file's four parts say (read here independently: a big-endian
// leading number, nine flag bytes, a big-endian tag); no flag is set unless the file is valid; a
// valid file's flags are its nonzero flag bytes and write back as the same file with 0/1 bytes.

#include "FuzzSupport.h"
#include "OptionsFile.h"

using OptionsFile::Status;

namespace {
quint32 BigEndianAt(const QByteArray &b, int offset)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = v << 8 | quint8(b.at(offset + i));
    return v;
}

Status Expected(const QByteArray &b)
{
    if (b.size() < 4 || BigEndianAt(b, 0) != quint32(OptionsFile::LeadingNumber))
        return Status::BadHeader;
    if (b.size() < OptionsFile::Length)
        return Status::Short;
    return BigEndianAt(b, 13) == quint32(OptionsFile::Tag) ? Status::Valid : Status::BadTag;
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
    const OptionsFile::Contents c = OptionsFile::Decode(bytes);
    const Status expected = Expected(bytes);
    FUZZ_CHECK(c.status == expected, QStringLiteral("status %1, expected %2").arg(int(c.status)).arg(int(expected)));
    FUZZ_CHECK(c.IsValid() == (expected == Status::Valid), QStringLiteral("IsValid disagrees with the status"));
    for (int i = 0; i < OptionsFile::FlagCount; ++i) {
        const bool byteSet = 4 + i < bytes.size() && bytes.at(4 + i) != 0;
        if (c.status != Status::BadHeader)
            FUZZ_CHECK(c.flagsAsRead[i] == byteSet, QStringLiteral("flag %1 as read").arg(i));
        FUZZ_CHECK(c.flags[i] == (c.IsValid() && byteSet), QStringLiteral("flag %1 set in a file that is not valid").arg(i));
        FUZZ_CHECK(c.Has(OptionsFile::Flag(i)) == c.flags[i], QStringLiteral("Has(%1)").arg(i));
    }
    if (c.IsValid()) {
        QByteArray normalised = bytes.left(OptionsFile::Length);
        for (int i = 0; i < OptionsFile::FlagCount; ++i)
            normalised[4 + i] = c.flags[i] ? 1 : 0;
        FUZZ_CHECK(OptionsFile::Encode(c.flags) == normalised, QStringLiteral("a valid file does not write back the same"));
    }
    return 0;
}
