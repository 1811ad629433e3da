#pragma once
// Installation settings: the values that belong to one installation rather than to the code (access
// codes, guard constants that the device firmware fixes, the hidden key sequence, the report
// recipient, the RSA key files, user and debug levels, extra serial ports). They are read once from
// "torvane.ini" beside the program. Each value is checked for its form and width; a missing or
// malformed value is absent, and there is no built-in fallback for any code, key or guard.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

namespace Setting {
// [access] 6 ASCII characters each
inline constexpr const char *UnlockCode = "access/unlock_code";
inline constexpr const char *RootCode = "access/root_code";
// [guards] device guard constants
inline constexpr const char *WakeGuard = "guards/wake";
inline constexpr const char *ShutDownGuard = "guards/shutdown";
inline constexpr const char *LockGuard = "guards/lock";
inline constexpr const char *ClearGuard = "guards/clear";
inline constexpr const char *ErrorMemoryGuard = "guards/error_memory";
inline constexpr const char *DriveGuard = "guards/drive";
inline constexpr const char *DefaultsGuard = "guards/defaults";
inline constexpr const char *AutolearnGuard = "guards/autolearn";
inline constexpr const char *ShipModeGuard = "guards/ship_mode";
inline constexpr const char *TestGuard = "guards/test";
inline constexpr const char *MakerTag = "guards/maker_tag";
inline constexpr const char *JumpTag = "guards/jump_tag";
inline constexpr const char *EnterGuard = "guards/enter";
inline constexpr const char *VelkJumpGuard = "guards/velk_jump";
inline constexpr const char *DisplayStartMarker = "guards/display_start";
inline constexpr const char *DisplayEndMarker = "guards/display_end";
inline constexpr const char *DirectMarker = "guards/direct_marker";
inline constexpr const char *IqTag = "guards/iq_tag";
inline constexpr const char *ServiceGuardA = "guards/service_a";
inline constexpr const char *ServiceGuardB = "guards/service_b";
inline constexpr const char *AssistMarker = "guards/assist_marker";
inline constexpr const char *WriteGuard = "guards/write_general";
inline constexpr const char *MotorWriteGuard = "guards/write_motor";
inline constexpr const char *SocWriteGuard = "guards/write_soc";
inline constexpr const char *RemainingWriteGuard = "guards/write_remaining";
inline constexpr const char *FilterRatioWriteGuard = "guards/write_filter_ratio";
// others
inline constexpr const char *KeySequence = "hidden/key_sequence";
inline constexpr const char *ReportRecipient = "report/recipient";
inline constexpr const char *PublicKeyFile = "rsa/public_key";
inline constexpr const char *PrivateKeyFile = "rsa/private_key";
inline constexpr const char *UserLevel = "app/user_level";
inline constexpr const char *DebugLevel = "app/debug_level";
inline constexpr const char *ExtraPorts = "ports/extra";
} // namespace Setting

struct ExtraPort {
    QString name;          // a device path or port name Qt does not list (pty, symlink)
    QString serialNumber;  // what the adapter filter compares
};

class InstallSettings
{
public:
    enum class Form { Ascii, Hex, KeySequence, Email, File, Int, PortList };
    struct Entry {
        const char *key;
        Form form;
        int width;   // bytes for Ascii/Hex, entries for KeySequence
    };
    // Every key the program reads, with its form: the single table that the loader walks.
    static const QVector<Entry> &Entries();

    static InstallSettings &Instance();
    // "torvane.ini" beside the program, unless TORVANE_INI names another file.
    static QString DefaultPath();

    // Reads and checks the file; values from a previous load are dropped.
    void Load(const QString &path);
    QString Path() const;

    // A byte-valued setting (codes, guards), or nothing when absent or malformed.
    std::optional<QByteArray> Bytes(const char *key) const;
    // As Bytes, and logs one warning naming the setting the first time it is found missing.
    std::optional<QByteArray> Require(const char *key) const;

    std::optional<QList<int>> KeySequenceCodes() const;
    std::optional<QString> Text(const char *key) const;   // recipient, key file paths (absolute)
    int UserLevel() const;    // 1 unless set
    int DebugLevel() const;   // -1 unless set
    QList<ExtraPort> ExtraPorts() const;

    // The text shown to the user when a setting is missing.
    // "The installation setting ... is missing ...; " followed by what was left out for it.
    QString MissingMessage(const char *key, const QString &leftOut = QStringLiteral("nothing was sent")) const;

private:
    InstallSettings() = default;
    mutable QMutex lock;
    QString path;
    QHash<QString, QVariant> values;
    // Apart from the values: a list inside a QVariant of this process-wide object would outlive
    // Qt's type registry at exit and could no longer be freed.
    std::optional<QList<int>> keySequence;
    QList<ExtraPort> extraPorts;
    mutable QSet<QString> warned;
};

Q_DECLARE_METATYPE(QList<ExtraPort>)
