// SQL is the store's alone: no file of the service outside store/ holds a statement's text or reads a
// statement's rows, so that what the database is asked is found, and changed, in one folder.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

// The start of a statement in a string literal, or a piece of one (a condition, a column read from a body).
const QRegularExpression &statementText()
{
    static const QRegularExpression pattern(
        uR"re("\s*(SELECT\s|INSERT\s+(OR\s+\w+\s+)?INTO\s|UPDATE\s+\w+\s+SET\s|DELETE\s+FROM\s|)re"
        uR"re(CREATE\s+(TABLE|TRIGGER|INDEX|VIEW|VIRTUAL|UNIQUE)\s|DROP\s+(TABLE|TRIGGER|INDEX|VIEW)\s|)re"
        uR"re(PRAGMA\s|ALTER\s+TABLE\s|VACUUM\b|WITH\s+\w+\s+AS\s*\()|"[^"\n]*\b(FROM\s+\w+\s+(WHERE|ORDER|GROUP)\b|)re"
        uR"re(json_extract\(|(AND|OR|WHERE)\s+\w+(\.\w+)?\s*(=|<>|<=|>=|<|>|\bIN\b|\bIS\b)))re"_s);
    return pattern;
}

// What reads a statement's rows itself.
const QRegularExpression &statementReader()
{
    static const QRegularExpression pattern(uR"re(\bQSqlQuery\b|\bsqlite3_\w+\s*\(|<sqlite3\.h>)re"_s);
    return pattern;
}

// Each file under `root` outside its store/ folder that holds SQL, with its first such line, one a line.
std::string sqlOutsideStore(const QString &root)
{
    QStringList found;
    const QDir base(root);
    QDirIterator it(root, {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = base.relativeFilePath(path);
        if (relative.startsWith(u"store/"_s))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        int lineNumber = 0;
        for (const QByteArray &line : file.readAll().split('\n')) {
            ++lineNumber;
            const QString text = QString::fromUtf8(line);
            const QString code = text.trimmed();
            if (code.startsWith(u"//"_s))
                continue;
            if (statementText().match(text).hasMatch() || statementReader().match(text).hasMatch()) {
                found.append(relative + u':' + QString::number(lineNumber) + u": "_s + code);
                break;
            }
        }
    }
    found.sort();
    return found.join(u'\n').toStdString();
}

void write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text);
}

// A made-up service: SQL in its store, and the ways it leaks out of it elsewhere beside texts that only look
// like it (a method, a message, a comment).
TEST(SqlHome, FindsStatementsAndTheirReadersOutsideTheStore)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    write(root + u"/store/store.cpp"_s,
          "exec(QStringLiteral(\"SELECT body FROM records WHERE firm_id = ?\"));\n#include <sqlite3.h>\n");
    write(root + u"/routes/plain_routes.cpp"_s,
          "if (request.method == QLatin1String(\"DELETE\"))\n"
          "    throwBadRequest(QStringLiteral(\"Select a company first, or update the app.\"));\n"
          "// SELECT body FROM records WHERE firm_id = ? is the store's.\n"
          "const QString text = QStringLiteral(\"Delete from this list\");\n");
    const QList<std::pair<const char *, QByteArray>> leaks {
        {"routes/select_routes.cpp", "m_store.exec(s(\"SELECT id FROM tally_companies\"));\n"},
        {"routes/table_routes.cpp",
         "    QStringLiteral(\"CREATE TABLE IF NOT EXISTS tally_outbox (id TEXT)\");\n"},
        {"routes/insert_routes.cpp", "s(\"INSERT OR REPLACE INTO tally_masters (company_id) VALUES (?)\")\n"},
        {"routes/update_routes.cpp", "QStringLiteral(\"UPDATE tally_outbox SET status = 'queued'\")\n"},
        {"routes/delete_routes.cpp", "QStringLiteral(\"DELETE FROM tally_vouchers WHERE guid = ?\")\n"},
        {"http/pragma.cpp", "store.exec(QStringLiteral(\"PRAGMA query_only=ON\"));\n"},
        {"books/fragment.cpp", "sql += QStringLiteral(\" AND party_id = ?\");\n"},
        {"books/body_column.cpp", "QString picked = s(\"json_extract(body\");\n"},
        {"books/from_clause.cpp", "const QString from = s(\"FROM records WHERE firm_id = ?\");\n"},
        {"routes/reader.cpp", "QSqlQuery rows = m_store.read();\n"},
        {"books/columns.cpp", "doc.total = sqlite3_column_double(row, 6);\n"},
    };
    QStringList expected;
    for (const auto &[path, text] : leaks) {
        write(root + u'/' + QLatin1String(path), "namespace x {\n" + text);
        expected.append(QLatin1String(path) + u":2: "_s + QString::fromUtf8(text).trimmed());
    }
    expected.sort();
    EXPECT_EQ(sqlOutsideStore(root), expected.join(u'\n').toStdString());
}

TEST(SqlHome, TheServiceKeepsItsSqlInTheStore)
{
    const QString root = QStringLiteral(ORVANE_DEVSERVER_SOURCE_DIR);
    ASSERT_TRUE(QFileInfo::exists(root + u"/store/store.h"_s)) << root.toStdString();
    EXPECT_EQ(sqlOutsideStore(root), "")
        << "SQL belongs in store/, behind a function named for what it answers.";
}

} // namespace
} // namespace orvane::test
