#pragma once
// The hidden options file "quve.pri": 17 bytes in the working directory, written with
// QDataStream's default big-endian order:
//
//   offset 0   4 bytes  leading number 60048 (00 00 EA 90)
//   offset 4   9 bytes  flags 0..8, one byte each (0 false, anything else true)
//   offset 13  4 bytes  tag 0x51565545 ("QVUE")
//
// This is the one reader every user of the file goes through (main window, hidden-functions
// dialog, service page, update page). A file is valid only when all four parts read cleanly; for
// anything else `flags` are all false and `status` says what was wrong, so that each reader can
// apply its own rule for a missing file, a wrong leading number or a wrong tag.

#include <QByteArray>
#include <QString>
#include <array>

namespace OptionsFile {

inline constexpr const char *FileName = "quve.pri";
inline constexpr qint32 LeadingNumber = 60048;
inline constexpr qint32 Tag = 0x51565545;
inline constexpr int FlagCount = 9;
inline constexpr int Length = 4 + FlagCount + 4;

// What each flag switches on.
enum Flag {
    IspK9K47 = 0,     // update targets "ISP (K9)" and "ISP (K47)"
    Isp2 = 1,         // update target "ISP 2"
    OldBms = 2,       // battery target labelled "BMS(old)"
    VelkDisplay = 3,  // display target "Velk"
    IspPask = 4,      // update target "ISP(pask)"; the main window's "JumpProtocal"
    DualControl = 5,  // dual-controller mode: "1st"/"2nd", the dual service page
    DualBms = 6,      // extension battery fitted
    JumpKvo = 7,      // "JumpProtocalKVO" with the target KVO
    JumpCadmer = 8,   // "JumpProtocalKVO" with the target Cadmer, and "SetBaudRate" 01
};

enum class Status {
    Valid,
    Missing,     // the file cannot be opened for reading
    BadHeader,   // the leading number is not 60048 (or the file is shorter than it)
    Short,       // the leading number is right but the file ends before the tag
    BadTag,      // everything read, but the tag is not 0x51565545
};

using Flags = std::array<bool, FlagCount>;

struct Contents {
    Status status = Status::Missing;
    Flags flags{};        // all false unless status is Valid
    // The flag bytes as far as they were read (false where the file ended), for diagnosis; no reader
    // acts on the flags of a file it rejects.
    Flags flagsAsRead{};

    bool IsValid() const { return status == Status::Valid; }
    bool Has(Flag f) const { return flags[f]; }
};

// Reads the file at path (default: "quve.pri" in the working directory).
Contents Read(const QString &path = QString::fromLatin1(FileName));

// What Read makes of a file holding these bytes (never Missing).
Contents Decode(const QByteArray &bytes);

// The 17 bytes of a valid file holding these flags.
QByteArray Encode(const Flags &flags);

// Writes a valid file holding these flags, atomically: on failure (false, with a reason when error
// is given) the old file stays as it was.
bool Write(const Flags &flags, const QString &path = QString::fromLatin1(FileName), QString *error = nullptr);

} // namespace OptionsFile
