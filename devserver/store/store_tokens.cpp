// The state of each login's access tokens.
#include "store/logins.h"
#include "store/sql_binding.h"

#include <sqlite3.h>

namespace orvane::devserver {

// Keeps one row a login with a generation number and at most one kept token. A login whose tokens
// were never ended has no row: signInState then reads generation 0, while endTokens writes 1 the
// first time, so even the first ending changes the number. The table must exist before the other
// methods here run.
void Logins::createSchema()
{
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS token_state (user_id TEXT PRIMARY KEY, "
                        "generation INTEGER NOT NULL, kept_token TEXT)"));
}

// With no row for the login, the callback leaves the default-made TokenState as it is.
Logins::TokenState Logins::tokenState(const QString &userId)
{
    TokenState state;
    runKept(QStringLiteral("SELECT generation, kept_token FROM token_state WHERE user_id = ?"), {userId},
            [&state](QSqlQuery &query) {
                if (query.next())
                    state = TokenState {query.value(0).toLongLong(), query.value(1).toString()};
            });
    return state;
}

// Reads user, token state and role in one statement. It gives nothing only when the user is
// unknown; a user who is no member of the firm still gets a state, with no role.
std::optional<Logins::SignInState> Logins::signInState(const QString &userId, const QString &firmId)
{
    std::optional<SignInState> state;
    // Both joins are LEFT so that a missing token row or membership does not hide the user. The
    // firm's id is bound first because its mark stands in the join, before the WHERE.
    runStatement(QStringLiteral("SELECT u.id, u.email, u.full_name, u.master, u.disabled, u.last_firm, "
                                "t.generation, t.kept_token, m.role FROM users u LEFT JOIN token_state t ON "
                                "t.user_id = u.id LEFT JOIN members m ON m.firm_id = ? AND m.user_id = u.id "
                                "WHERE u.id = ?"),
                 {firmId, userId}, [&state](sqlite3_stmt *row) {
                     // Columns are read by position, so they must follow the SELECT. The password
                     // is not fetched and stays empty in this UserRow.
                     state =
                         SignInState {UserRow {storage::columnText(row, 0),
                                               storage::columnText(row, 1),
                                               storage::columnText(row, 2),
                                               {},
                                               sqlite3_column_int64(row, 3) != 0,
                                               sqlite3_column_int64(row, 4) != 0,
                                               storage::columnText(row, 5)},
                                      TokenState {sqlite3_column_int64(row, 6), storage::columnText(row, 7)},
                                      sqlite3_column_type(row, 8) == SQLITE_NULL
                                          ? std::nullopt
                                          : std::optional<QString>(storage::columnText(row, 8))};
                 });
    return state;
}

// The kept token is overwritten each time: an empty `keep` stores NULL and so drops the one kept
// before. Three calls in a row leave generation 3.
void Logins::endTokens(const QString &userId, const QString &keep)
{
    exec(QStringLiteral("INSERT INTO token_state (user_id, generation, kept_token) VALUES (?, 1, ?) "
                        "ON CONFLICT (user_id) DO UPDATE SET generation = generation + 1, "
                        "kept_token = excluded.kept_token"),
         {userId, keep.isEmpty() ? QVariant() : QVariant(keep)});
}

} // namespace orvane::devserver
