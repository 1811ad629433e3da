#pragma once
// Reads a workbook back independently of the program: /usr/bin/python3 with openpyxl, every row of
// the first sheet as texts (an empty cell as "").

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>

namespace servicetest {

inline bool ReadWorkbook(const QString &path, QList<QStringList> *rows, QString *error)
{
    static const char *script =
        "import json, sys, openpyxl\n"
        "book = openpyxl.load_workbook(sys.argv[1])\n"
        "sheet = book.worksheets[0]\n"
        "rows = [['' if v is None else str(v) for v in row] for row in sheet.iter_rows(values_only=True)]\n"
        "print(json.dumps({'sheets': len(book.worksheets), 'rows': rows}))\n";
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
    rows->clear();
    for (const QJsonValue &row : doc["rows"].toArray()) {
        QStringList texts;
        for (const QJsonValue &v : row.toArray())
            texts << v.toString();
        rows->append(texts);
    }
    return true;
}

} // namespace servicetest
