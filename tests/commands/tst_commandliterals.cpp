// Every command name that the program's sources spell out resolves in the catalogue.
//
// The test reads every C++ source and header below TORVANE_SOURCE_DIR (leaving out tests/,
// tools/sim/, build trees and .git), strips comments, and takes as a command-name literal:
//   - a whole string literal passed as the first argument of a sender (SendCommand,
//     PostWriteWithStr, WriteByteWithStr, the polling-unit signals, ...), possibly wrapped in
//     QStringLiteral / QString / QLatin1String, when it looks like an identifier;
//   - any whole string literal that starts like the catalogue's own names, "Initial..." or
//     "Initia..." followed by a capital or digit ("InitiaBasicMode1Setting", "Initial10FByte"), and
//     any identifier-like literal ending in "-BRAVIK" (the second controller's names).
// A literal that is only a piece of a name (followed by + or .arg, preceded by +) is not a name.
// A "-BRAVIK" suffix is dropped before the look-up, and a name may carry its generation suffix
// ("InitialFinishUpdate20"). A line that holds the marker "not-a-command" is skipped.
//
// The check grows with the program: each sender that lands is checked against the catalogue.

#include "CatalogueTestSupport.h"
#include "InvokeProtocal.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

struct Literal {
    QString text;
    QString file;
    int line = 0;
};

const QSet<QString> &senderFunctions()
{
    static const QSet<QString> names = {
        "SendCommand", "WriteByteWithStr", "WriteByteWithStrOneParameter", "PostWriteWithStr",
        "PostWriteByteWithStr", "PostWriteWithStrOneParam", "ReConnectWithDongle", "PostReConnectWithDongle",
        "BuildCommandFrame", "BuildFrameByMethod", "PostAppendByteUnit", "PostStartByteUnit", "PostStopByteUnit",
        "PostChangeByteUnitInterval", "PostRemoveByteUnitAt", "AppendByteUnit", "StartByteUnit", "StopByteUnit",
        "ChangeByteUnitInterval", "RemoveByteUnitAt"};
    return names;
}

const QStringList &wrappers()
{
    static const QStringList w = {"QStringLiteral", "QString", "QLatin1String", "QString::fromLatin1",
                                  "QString::fromUtf8", "QByteArray"};
    return w;
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char(':');
}

// The identifier that ends just before position end (exclusive), skipping blanks.
QString identifierBefore(const QString &code, int end, int *start = nullptr)
{
    int i = end - 1;
    while (i >= 0 && code.at(i).isSpace())
        --i;
    const int last = i;
    while (i >= 0 && isIdentChar(code.at(i)))
        --i;
    if (start)
        *start = i + 1;
    return code.mid(i + 1, last - i);
}

int skipBlanksBack(const QString &code, int i)
{
    while (i >= 0 && code.at(i).isSpace())
        --i;
    return i;
}

int skipBlanks(const QString &code, int i)
{
    while (i < code.size() && code.at(i).isSpace())
        ++i;
    return i;
}

// Blanks out comments (keeping the length and the line breaks) and returns the string literals
// with their offsets. Character literals and raw strings are skipped.
QString stripComments(const QString &src, QList<QPair<int, int>> *literals)
{
    QString code = src;
    const int n = src.size();
    int i = 0;
    while (i < n) {
        const QChar c = src.at(i);
        const QChar next = i + 1 < n ? src.at(i + 1) : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            while (i < n && src.at(i) != QLatin1Char('\n'))
                code[i++] = QLatin1Char(' ');
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            while (i < n && !(src.at(i) == QLatin1Char('*') && i + 1 < n && src.at(i + 1) == QLatin1Char('/'))) {
                if (src.at(i) != QLatin1Char('\n'))
                    code[i] = QLatin1Char(' ');
                ++i;
            }
            for (int k = 0; k < 2 && i < n; ++k)
                code[i++] = QLatin1Char(' ');
        } else if (c == QLatin1Char('R') && next == QLatin1Char('"') && (i == 0 || !isIdentChar(src.at(i - 1)))) {
            // Raw string R"delim( ... )delim".
            const int open = src.indexOf(QLatin1Char('('), i + 2);
            if (open < 0)
                break;
            const QString close = QLatin1Char(')') + src.mid(i + 2, open - i - 2) + QLatin1Char('"');
            const int end = src.indexOf(close, open);
            i = end < 0 ? n : end + close.size();
        } else if (c == QLatin1Char('"')) {
            const int start = i++;
            while (i < n && src.at(i) != QLatin1Char('"') && src.at(i) != QLatin1Char('\n'))
                i += src.at(i) == QLatin1Char('\\') ? 2 : 1;
            ++i;
            if (literals)
                literals->append({start, i});
        } else if (c == QLatin1Char('\'')) {
            ++i;
            while (i < n && src.at(i) != QLatin1Char('\'') && src.at(i) != QLatin1Char('\n'))
                i += src.at(i) == QLatin1Char('\\') ? 2 : 1;
            ++i;
        } else {
            ++i;
        }
    }
    return code;
}

// The command-name literals of one source text.
QList<Literal> commandLiterals(const QString &src, const QString &file)
{
    static const QRegularExpression identifierLike(QStringLiteral("^[A-Za-z][A-Za-z0-9]*(-[A-Za-z]+)?$"));
    static const QRegularExpression catalogueLike(QStringLiteral("^Initial?[A-Z0-9][A-Za-z0-9]*(-[A-Za-z]+)?$"));
    QList<QPair<int, int>> spans;
    const QString code = stripComments(src, &spans);
    QList<Literal> found;
    for (const auto &span : spans) {
        const QString text = src.mid(span.first + 1, span.second - span.first - 2);
        const int lineStart = src.lastIndexOf(QLatin1Char('\n'), span.first) + 1;
        int lineEnd = src.indexOf(QLatin1Char('\n'), span.first);
        if (lineEnd < 0)
            lineEnd = src.size();
        const QString line = src.mid(lineStart, lineEnd - lineStart);
        if (line.trimmed().startsWith(QLatin1Char('#')) || line.contains(QLatin1String("not-a-command")))
            continue;

        // Unwrap QStringLiteral("...") and the like.
        int before = skipBlanksBack(code, span.first - 1);
        int after = skipBlanks(code, span.second);
        if (before >= 0 && code.at(before) == QLatin1Char('(')) {
            int wrapperStart = 0;
            const QString ident = identifierBefore(code, before, &wrapperStart);
            if (wrappers().contains(ident) && after < code.size() && code.at(after) == QLatin1Char(')')) {
                before = skipBlanksBack(code, wrapperStart - 1);
                after = skipBlanks(code, after + 1);
            }
        }
        // Pieces of a composed name are not names.
        const QChar prev = before >= 0 ? code.at(before) : QChar();
        const QChar next = after < code.size() ? code.at(after) : QChar();
        if (prev == QLatin1Char('+') || next == QLatin1Char('+') || next == QLatin1Char('"')
            || code.mid(after, 5) == QLatin1String(".arg("))
            continue;

        bool sender = false;
        if (prev == QLatin1Char('(')) {
            QString callee = identifierBefore(code, before);
            callee = callee.section(QLatin1String("::"), -1);
            sender = senderFunctions().contains(callee);
        }
        const bool candidate = (sender && identifierLike.match(text).hasMatch()) || catalogueLike.match(text).hasMatch()
            || (text.endsWith(QLatin1String("-BRAVIK")) && identifierLike.match(text).hasMatch());
        if (!candidate)
            continue;
        found.append({text, file, int(src.left(span.first).count(QLatin1Char('\n'))) + 1});
    }
    return found;
}

// A literal resolves when it is a command name (any form exists) or a full method name, after
// dropping a "-BRAVIK" suffix.
bool resolves(QString name)
{
    if (name.endsWith(QLatin1String("-BRAVIK")))
        name.chop(7);
    for (const char *suffix : {"", "20", "24", "12"})
        for (bool withParam : {false, true})
            if (CommandMethodExists(name + QLatin1String(suffix), withParam))
                return true;
    return false;
}

// tests/, tools/sim/, .git and every build tree (a folder with a CMakeCache.txt, or named build*).
bool excluded(const QDir &root, const QString &path)
{
    const QString relative = root.relativeFilePath(path);
    static const QStringList prefixes = {"tests/", "tools/sim/", ".git/"};
    for (const QString &p : prefixes)
        if (relative.startsWith(p))
            return true;
    if (relative.startsWith(QLatin1String("build")))
        return true;
    static QHash<QString, bool> buildTree;
    QString dir = QFileInfo(path).absolutePath();
    while (dir.size() > root.absolutePath().size()) {
        auto it = buildTree.constFind(dir);
        const bool isBuild = it != buildTree.constEnd() ? *it : QFileInfo::exists(dir + QStringLiteral("/CMakeCache.txt"));
        buildTree.insert(dir, isBuild);
        if (isBuild)
            return true;
        dir = QFileInfo(dir).absolutePath();
    }
    return false;
}

} // namespace

class TestCommandLiterals : public QObject
{
    Q_OBJECT
private slots:
    // The scanner on a sample: what is taken as a name and what is not.
    void scannerRecognisesNames()
    {
        const QString sample = QStringLiteral(R"SRC(
            #include "InitialHeader.h"
            void f() {
                SendCommand("InitialRDBMSHealth", QByteArray());
                emit PostWriteByteWithStr(QStringLiteral("JUMPVELK"));
                emit PostWriteWithStrOneParam(QString("InitialWRHeadLightControl"), p);
                QStringList units = {"InitialRDBMSHealth-BRAVIK", "ReadFWVersion-BRAVIK"};
                BuildCommandFrame("InitialFinishUpdate20");
                label->setText("Initial value");          // has a blank
                SendCommand("InitialErrorMemory" + QString::number(i));   // a piece
                SendCommand(QString("InitialMaxValue%1").arg(i));         // a template
                setObjectName("SetBaudRateLabel");        // not a sender, not "Initial..."
                // SendCommand("InitialInComment")
                /* "InitialInBlockComment" */
                const char *ok = "InitialTypo"; // not-a-command
                SendCommand("Misspelt");
                QString s = "InitiaBasicMode1Setting";
            })SRC");
        QStringList names;
        for (const Literal &l : commandLiterals(sample, QStringLiteral("sample.cpp")))
            names << l.text;
        QCOMPARE(names, QStringList({"InitialRDBMSHealth", "JUMPVELK", "InitialWRHeadLightControl",
                                     "InitialRDBMSHealth-BRAVIK", "ReadFWVersion-BRAVIK", "InitialFinishUpdate20", "Misspelt",
                                     "InitiaBasicMode1Setting"}));
        QVERIFY(resolves(QStringLiteral("InitialRDBMSHealth-BRAVIK")));
        QVERIFY(resolves(QStringLiteral("InitialFinishUpdate20")));
        QVERIFY(resolves(QStringLiteral("SetBaudRate")));
        QVERIFY(resolves(QStringLiteral("JUMPVELK")));
        QVERIFY(!resolves(QStringLiteral("Misspelt")));
        QVERIFY(!resolves(QStringLiteral("InitialRDBMSHealth-BRAVIK24")));
        QVERIFY(!resolves(QStringLiteral("InitialTSLimt")));
    }

    void everyNameInTheSourcesResolves()
    {
        const QDir root(QStringLiteral(TORVANE_SOURCE_DIR));
        QVERIFY(root.exists());
        QDirIterator it(root.absolutePath(), {"*.cpp", "*.h", "*.hpp", "*.cc"}, QDir::Files, QDirIterator::Subdirectories);
        int files = 0;
        QList<Literal> all;
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = root.relativeFilePath(path);
            if (excluded(root, path))
                continue;
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            ++files;
            all += commandLiterals(QString::fromUtf8(f.readAll()), relative);
        }
        QStringList unresolved;
        QSet<QString> distinct;
        for (const Literal &l : all) {
            distinct.insert(l.text);
            if (!resolves(l.text))
                unresolved << QStringLiteral("%1:%2: \"%3\"").arg(l.file).arg(l.line).arg(l.text);
        }
        qInfo("%d source files, %d command-name literals (%d distinct)", files, int(all.size()), int(distinct.size()));
        QVERIFY(files > 0);
        QVERIFY2(unresolved.isEmpty(), qPrintable(QStringLiteral("names that do not resolve in the catalogue:\n")
                                                  + unresolved.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestCommandLiterals)
#include "tst_commandliterals.moc"
