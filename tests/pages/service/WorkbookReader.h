#pragma once
// Reads a workbook back independently of the program: /usr/bin/python3 with openpyxl, every row of
// the first sheet as texts (an empty cell as ""), and when asked the type each cell holds as a
// spreadsheet sees it: "text", "number", "datetime" or "empty".

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>

namespace servicetest {

inline bool ReadWorkbook(const QString &path, QList<QStringList> *rows, QString *error,
                         QList<QStringList> *types = nullptr)
{
    static const char *script =
        "import datetime, json, sys, openpyxl\n"
        "book = openpyxl.load_workbook(sys.argv[1])\n"
        "sheet = book.worksheets[0]\n"
        "def kind(v):\n"
        "    if v is None: return 'empty'\n"
        "    if isinstance(v, datetime.datetime): return 'datetime'\n"
        "    if isinstance(v, (int, float)) and not isinstance(v, bool): return 'number'\n"
        "    if isinstance(v, str): return 'text'\n"
        "    return type(v).__name__\n"
        "values = list(sheet.iter_rows(values_only=True))\n"
        "rows = [['' if v is None else str(v) for v in row] for row in values]\n"
        "types = [[kind(v) for v in row] for row in values]\n"
        "print(json.dumps({'sheets': len(book.worksheets), 'rows': rows, 'types': types}))\n";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    if (!python.waitForFinished(30000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        *error = QString::fromLocal8Bit(python.readAllStandardError());
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(python.readAllStandardOutput());
    if (doc["sheets"].toInt() != 1) {
        *error = QStringLiteral("not one sheet");
        return false;
    }
    const auto table = [&](const char *key, QList<QStringList> *out) {
        out->clear();
        for (const QJsonValue &row : doc[QLatin1String(key)].toArray()) {
            QStringList texts;
            for (const QJsonValue &v : row.toArray())
                texts << v.toString();
            out->append(texts);
        }
    };
    table("rows", rows);
    if (types)
        table("types", types);
    return true;
}

} // namespace servicetest
