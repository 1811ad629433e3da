#pragma once
// The driving-current preset file "config.cnf" in the working directory: text lines "key=value";
// the one key used is "iPH", the preset in amperes ("1", "3" or "5"). The main window creates and
// rewrites it; the service page's no-load test reads it. Both go through this one parser.
//
// Text is read and written through a text stream in the system's default encoding. Writes are
// atomic, so a failed write leaves the old file.

#include <QString>
#include <QStringList>
#include <optional>

namespace ConfigCnf {

inline constexpr const char *FileName = "config.cnf";
inline constexpr const char *PresetKey = "iPH";
// What a new file holds: exactly these five characters, without a line end.
inline constexpr const char *InitialContent = "iPH=1";

// The current directory, "/", "config.cnf".
QString DefaultPath();

// The preset named by the lines: for every "="-separated part that is exactly "iPH" and has a part
// after it, that next part with all blanks removed; "1", "3" and "5" count and the last one wins.
std::optional<int> PresetFromLines(const QStringList &lines);

// The file's lines (line ends removed), or nothing when it cannot be opened for reading.
std::optional<QStringList> ReadLines(const QString &path = DefaultPath());

// The lines of a file holding these bytes, as ReadLines gives them.
QStringList LinesOf(const QByteArray &bytes);

// The preset the file names; nothing when the file cannot be read or names no valid preset.
std::optional<int> ReadPreset(const QString &path = DefaultPath());

// Creates the file as "iPH=1" when it does not exist. False only when it was missing and could not
// be created.
bool EnsureExists(const QString &path = DefaultPath());

// Every line holding "iPH" becomes "iPH=<amperes>"; a file without such a line, or no file, gets
// that line appended, so the choice is never lost. Each line is written with a line end. False, with
// a reason when error is given, when the file could not be read or written.
bool WritePreset(int amperes, const QString &path = DefaultPath(), QString *error = nullptr);

// The bytes WritePreset writes over a file of these lines (nothing: no file).
QByteArray PresetText(int amperes, const std::optional<QStringList> &lines);

} // namespace ConfigCnf
