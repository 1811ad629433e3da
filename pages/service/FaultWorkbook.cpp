#include "FaultWorkbook.h"

#include "AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

namespace {

enum class CellType { Text, Number, DateTime };

// The type of the cells under a header: a spreadsheet sorts, sums and filters only real numbers and
// dates. The event type is a hexadecimal code ("08", "0A"), so it stays text.
struct ColumnType {
    const char *header;
    CellType type;
};
const ColumnType ColumnTypes[] = {
    {"Time", CellType::DateTime},
    {"Type", CellType::Text},
    {"Cell number", CellType::Number},
};

// The date-time cells' look, and room for it: a column too narrow for a date shows "#####".
const char *const DateTimeFormat = "yyyy-mm-dd hh:mm:ss";
const char *const DateTimeText = "yyyy-MM-dd hh:mm:ss";
constexpr double DateTimeColumnWidth = 19.0;

CellType TypeUnder(const QString &header)
{
    for (const ColumnType &c : ColumnTypes)
        if (header == QLatin1String(c.header))
            return c.type;
    return CellType::Text;
}

// A decimal integer as the export writes one: no sign, no leading zero, no blank.
bool ReadNumber(const QString &text, double *out)
{
    if (text.isEmpty() || text.size() > 15 || (text.size() > 1 && text.startsWith(QLatin1Char('0'))))
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    *out = text.toDouble();
    return true;
}

bool ReadDateTime(const QString &text, lxw_datetime *out)
{
    const QDateTime t = QDateTime::fromString(text, QLatin1String(DateTimeText));
    if (!t.isValid() || t.date().year() < 1900 || t.date().year() > 9999)
        return false;
    *out = {t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
            double(t.time().second())};
    return true;
}

QString Sanitised(QString text)
{
    for (QChar &c : text) {
        const ushort u = c.unicode();
        const bool kept = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ';'
                          || u == '_' || u == '-' || u == '.';
        if (!kept)
            c = QLatin1Char('_');
    }
    return text;
}
} // namespace

QString FaultWorkbook::FileName(const QString &serial, const QString &production)
{
    QString s = serial;
    QString p = production;
    s.replace(QLatin1Char(':'), QLatin1Char(';'));
    p.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("%1_%2.xlsx").arg(Sanitised(s), Sanitised(p));
}

void FaultWorkbook::SetCell(int row, int column, const QString &text) { cells.insert({row, column}, text); }

void FaultWorkbook::SetRange(int firstRow, int firstColumn, const QList<QStringList> &rows)
{
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            SetCell(firstRow + r, firstColumn + c, rows[r][c]);
}

bool FaultWorkbook::SaveAs(const QString &path, QString *error) const
{
    auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QFileInfo target(path);
    // The library writes the workbook to a file of its own, private and removed afterwards.
    QTemporaryFile temp(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!temp.open())
        return fail(temp.errorString());
    temp.close();

    const QByteArray tempName = QFile::encodeName(temp.fileName());
    lxw_workbook *workbook = workbook_new(tempName.constData());
    if (!workbook)
        return fail(QStringLiteral("cannot start a workbook"));
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format *dateTime = workbook_add_format(workbook);
    if (dateTime)
        format_set_num_format(dateTime, DateTimeFormat);
    lxw_error written = sheet && dateTime ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    for (auto it = cells.cbegin(); written == LXW_NO_ERROR && it != cells.cend(); ++it) {
        const int row = it.key().first;
        const int column = it.key().second;
        if (row < 1 || row > MaxRows || column < 1 || column > LXW_COL_MAX) {
            written = LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
            break;
        }
        const lxw_row_t r = lxw_row_t(row - 1);
        const lxw_col_t c = lxw_col_t(column - 1);
        const QString &text = it.value();
        const CellType type = row > 1 ? TypeUnder(cells.value({1, column})) : CellType::Text;
        double number = 0;
        lxw_datetime when{};
        if (type == CellType::Number && ReadNumber(text, &number))
            written = worksheet_write_number(sheet, r, c, number, nullptr);
        else if (type == CellType::DateTime && ReadDateTime(text, &when))
            written = worksheet_write_datetime(sheet, r, c, &when, dateTime);
        else
            written = worksheet_write_string(sheet, r, c, text.toUtf8().constData(), nullptr);
    }
    for (auto it = cells.cbegin(); written == LXW_NO_ERROR && it != cells.cend(); ++it)
        if (it.key().first == 1 && TypeUnder(it.value()) == CellType::DateTime)
            written = worksheet_set_column(sheet, lxw_col_t(it.key().second - 1), lxw_col_t(it.key().second - 1),
                                           DateTimeColumnWidth, nullptr);
    // Closing writes the file; it is called on every road so the library frees the workbook.
    const lxw_error closed = workbook_close(workbook);
    if (written != LXW_NO_ERROR)
        return fail(QString::fromLatin1(lxw_strerror(written)));
    if (closed != LXW_NO_ERROR)
        return fail(QString::fromLatin1(lxw_strerror(closed)));

    // The finished workbook goes into place through the one atomic writer, like every file the
    // program writes: until then the old workbook stays whole.
    QFile built(temp.fileName());
    if (!built.open(QIODevice::ReadOnly))
        return fail(built.errorString());
    return AtomicFile::Write(target.absoluteFilePath(), built.readAll(), error);
}
