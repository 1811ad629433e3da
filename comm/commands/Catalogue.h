#pragma once
// The command catalogue as data.
//
// CommandTable.txt holds one row per command name; GenerateCatalogue.cmake turns it into the rows
// below (CatalogueTable.inc) and into the invokable methods of InvokeProtocal, each of which calls
// Build with its row and form. Build is the one table-driven frame builder: the device and update
// frames come from the row's identifier and data items through the frame builders of Frames.h, the
// hand-built adapter, erase and finish frames from the row's kind.

#include <QByteArray>
#include <QString>

namespace Catalogue {

// How a command's frames are made (the "kind" column of CommandTable.txt).
enum class Kind : quint8 {
    Can,          // device frame in every form
    Isp,          // update frame: ISP 20 and 12 forms, ordinary 24 form
    Can00,        // device frame whose 24 form carries command byte 00
    FwQuery,      // adapter firmware query: 20 device frame, 24 command F2, 12 unmarked
    Probe,        // CheckOldPermission: 24 bytes, command F0
    BaudRate,     // SetBaudRate: 20 bytes, command 20, code in byte 8
    DongleCheck,  // CheckDongle: 20 bytes, command 29, byte 7 = 02
    Switch,       // InitialCheckSwitch: command 14; no 24 frame
    Erase,        // InitialEraserByte: by UpdateTargetKind
    Finish,       // InitialFinishUpdate: by UpdateTargetKind
};

// Which data the device and update frames carry (derived from the data column).
enum class DataSource : quint8 { None, Fixed, Parameter, FixedAndParameter };

// A form of a command: its method name is the command name plus the suffix.
enum class Form : quint8 { F20, F24, F12, Plain };
enum FormBit : quint8 { Form20 = 1, Form24 = 2, Form12 = 4, FormPlain = 8 };

QString Suffix(Form form);   // "20", "24", "12" or ""

// One item of a command's data field, written in order; zero bytes follow up to eight.
struct Item {
    enum Type : quint8 {
        Bytes,     // fixed bytes: text[0 .. size-1]
        Setting,   // the installation setting whose key is text (a Setting:: key)
        Param,     // the parameter's bytes 0, 1, ... up to the eighth data byte
    };
    Type type;
    const char *text;
    int size;
};

struct Command {
    const char *name;       // as senders use it, without suffix
    bool hasId;             // false for the adapter commands and the erase / finish frames
    quint32 id;             // the identifier, stored once; the 24 form carries its byte-reverse
    Kind kind;
    quint8 forms;           // FormBit mask
    const char *paramName;  // the method's parameter name, nullptr when it takes none
    DataSource source;
    int itemCount;
    Item items[3];

    bool Has(Form form) const;
    bool TakesParameter() const { return paramName != nullptr; }
};

// The rows, in table order.
int Count();
const Command &At(int index);
// The row of a command name (without suffix), or -1.
int Find(const QString &name);
// Total number of invokable methods (forms over all rows).
int MethodCount();

// Builds one form of the command in row index. param is null for commands without parameter.
// Returns an empty array (nothing is sent) when a guard or access code is absent from the
// installation settings (InstallSettings::Require has then logged the missing key), when the
// old adapter has no target byte for the current update kind, or for a form the row lacks.
QByteArray Build(int index, Form form, const QByteArray *param);

} // namespace Catalogue
