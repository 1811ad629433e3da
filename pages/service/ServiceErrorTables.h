#pragma once
// The texts that explain an active error of the motor controller or of the battery: a name, the
// condition under which the error clears itself and what the technician should do. Fixed, not
// translated; typos, "\r\n" between items and trailing blanks are the device maker's own wording.

#include <QString>

namespace ServiceErrorTables {

struct ErrorText {
    int code;
    const char *name;
    const char *releasing;
    const char *handling;
};

// Name given to a code that has no row.
inline constexpr const char *UnknownName = "UnknowError";

// The controller's error codes (bit numbers of its 32-bit error word), 1 to 31; null when no row.
const ErrorText *ControllerError(int code);
// The names-only table of the "VELK" edition, 0 to 31; null when no row.
const ErrorText *EditionError(int code);
// The battery's fault bits (16-bit fault word), 0 to 15, names only; null when no row.
const ErrorText *BatteryFault(int bit);

} // namespace ServiceErrorTables
