// "path.dat", the last firmware file's place, through its one reader.
//
// Invariants: the reader gives the one string the file holds when the file is exactly that string
// (a length word and its UTF-16 units), and an empty path for anything else; what it gives writes
// back to the same bytes.

#include "FuzzSupport.h"
#include "LastPathFile.h"

#include <QDataStream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString path = LastPathFile::Decode(bytes);

    // The file read here independently: a big-endian length word (0xFFFFFFFF: no string), then
    // that many bytes of UTF-16, big-endian, and nothing after them.
    bool whole = false;
    if (bytes.size() >= 4 && bytes.size() <= LastPathFile::MaxSize) {
        const quint32 length = quint32(quint8(bytes[0])) << 24 | quint32(quint8(bytes[1])) << 16 | quint32(quint8(bytes[2])) << 8 | quint8(bytes[3]);
        whole = length == 0xFFFFFFFFu ? bytes.size() == 4 : (length % 2 == 0 && qint64(length) == bytes.size() - 4);
    }
    if (!whole) {
        FUZZ_CHECK(path.isEmpty(), QStringLiteral("a damaged file gave \"%1\"").arg(path));
        return 0;
    }
    if (path.isEmpty())
        return 0;
    QByteArray again;
    QDataStream out(&again, QIODevice::WriteOnly);
    out << path;
    FUZZ_CHECK(again == bytes, QStringLiteral("\"%1\" writes back differently").arg(path));
    return 0;
}
