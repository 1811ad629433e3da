#pragma once
// FaultWorkbook: a small spreadsheet layer of our own in place of the spreadsheet application the
// fault-log export drives, with the same steps: a new workbook with one sheet, single cells, one
// range of rows, save as, close. It is written with libxlsxwriter when saved.
//
// Rows and columns count from 1, as in the application. Cells are set as texts, as the export hands
// them over; when saved, the cells under a known header of row 1 are typed the way a spreadsheet
// user expects (ColumnTypes in the source): the time as a date-time, counts and numbers as numbers,
// codes whose leading zeros matter as text. A text that does not read as its column's type stays
// text, so nothing is ever lost.

#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

class FaultWorkbook
{
public:
    // The sheet's row limit (header included).
    static constexpr int MaxRows = 1048576;

    FaultWorkbook() = default;

    // The workbook's file name for a battery: "<serial>_<production date>.xlsx", with ":" in the
    // serial turned into ";" and "/" in the date into "_". Both come from the bus, so any other
    // character outside letters, digits, ";", "_", "-" and "." becomes "_": the name never leaves
    // its folder.
    static QString FileName(const QString &serial, const QString &production);

    void SetCell(int row, int column, const QString &text);
    // The rows from (firstRow, firstColumn) on, one list of texts per row.
    void SetRange(int firstRow, int firstColumn, const QList<QStringList> &rows);

    // Writes the workbook to a temporary file in the target's folder, then puts it in place through
    // the atomic writer, replacing a workbook of the same name. On failure the old workbook stays,
    // nothing is left beside it, and error (when given) says why.
    bool SaveAs(const QString &path, QString *error = nullptr) const;

    // Forgets the cells.
    void Close() { cells.clear(); }

private:
    QMap<QPair<int, int>, QString> cells;
};
