#include "FaultWorkbook.h"

#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

namespace {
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
    lxw_error written = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    for (auto it = cells.cbegin(); written == LXW_NO_ERROR && it != cells.cend(); ++it) {
        const int row = it.key().first;
        const int column = it.key().second;
        if (row < 1 || row > MaxRows || column < 1 || column > LXW_COL_MAX) {
            written = LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
            break;
        }
        written = worksheet_write_string(sheet, lxw_row_t(row - 1), lxw_col_t(column - 1),
                                         it.value().toUtf8().constData(), nullptr);
    }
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
