/*
 * Checks what ApiException::from makes of a thrown value: the message shown to the user, an
 * optional code, and whether the failure counts as offline, a refusal or transient. A value is
 * wrapped in an exception_ptr by fromValue, and server answers are built by errorBody. HTTP
 * failures run through a table of named rows; plain texts, other exceptions, ready ApiExceptions
 * and the refusal split have tests of their own.
 */
#include "core/api_exception.h"
#include "core/http_failure.h"
#include "fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// Takes the value by copy with its own static type, so a QueuedOffline is stored as a
// QueuedOffline. The result is a plain ApiException by value, so a derived type does not survive
// the return.
ApiException fromValue(auto value)
{
    return ApiException::from(std::make_exception_ptr(value));
}

// Nests the fields under "error": errorBody("dup", 17) gives {"error": {"message": "dup", "code":
// 17}}. The default Undefined means no code key at all, which differs from passing a JSON null.
QByteArray errorBody(const QJsonValue &message, const QJsonValue &code = QJsonValue::Undefined)
{
    QJsonObject error {{QStringLiteral("message"), message}};
    if (!code.isUndefined())
        error.insert(QStringLiteral("code"), code);
    return QJsonDocument(QJsonObject {{QStringLiteral("error"), error}}).toJson();
}

// One row of the table: a failure and the three answers expected from it. The name also becomes
// the test's name suffix, so it must be unique and made of letters, digits or underscores.
struct HttpCase
{
    const char *name;
    HttpFailure failure;
    QString message;
    std::optional<QString> code;
    bool offline;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside HttpCase.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const HttpCase &c, std::ostream *os)
{
    *os << c.name;
}

class ApiExceptionHttp : public ::testing::TestWithParam<HttpCase>
{ };

using Kind = HttpFailure::Kind;

using orvane::test::offlineText;

} // namespace

// A row with nullopt as its code demands that there is no code; an empty string would not match.
TEST_P(ApiExceptionHttp, MapsTheFailure)
{
    const HttpCase &c = GetParam();
    const ApiException e = fromValue(c.failure);
    EXPECT_EQ(e.message(), c.message);
    EXPECT_EQ(e.code(), c.code);
    EXPECT_EQ(e.offline(), c.offline);
}

// A usable body message beats the sentence for the status, as with 404 and "Party is gone", and a
// list gives its first entry. The code counts only along with such a message: 422 with an empty
// message and code "X" ends in the status sentence and no code. A status without its own sentence,
// such as 499, gets a general one with the number in it. Offline is for failures where the server
// was not reached, so a receive time-out and a cancelled request stay false.
INSTANTIATE_TEST_SUITE_P(
    Rules, ApiExceptionHttp,
    ::testing::Values(
        HttpCase {"MessageListTakesFirstAndKeepsCode",
                  HttpFailure(Kind::BadStatus, 422,
                              errorBody(QJsonArray {QStringLiteral("first"), QStringLiteral("second"),
                                                    QStringLiteral("third")},
                                        QStringLiteral("E_BILL"))),
                  QStringLiteral("first"), QStringLiteral("E_BILL"), false},
        HttpCase {"NumericCodeKeptAsText",
                  HttpFailure(Kind::BadStatus, 409, errorBody(QStringLiteral("dup"), 17)),
                  QStringLiteral("dup"), QStringLiteral("17"), false},
        HttpCase {"EmptyMessageFallsToStatusWithoutCode",
                  HttpFailure(Kind::BadStatus, 422, errorBody(QString(), QStringLiteral("X"))),
                  QStringLiteral("The server could not accept that request (error 422)."), std::nullopt,
                  false},
        HttpCase {"BodyMessageBeatsStatusRow",
                  HttpFailure(Kind::BadStatus, 404, errorBody(QStringLiteral("Party is gone"))),
                  QStringLiteral("Party is gone"), std::nullopt, false},
        HttpCase {"Status401", HttpFailure(Kind::BadStatus, 401, {}),
                  QStringLiteral("Your session has expired. Please sign in again."), std::nullopt, false},
        HttpCase {"Status403", HttpFailure(Kind::BadStatus, 403, {}),
                  QStringLiteral("You do not have permission to do that."), std::nullopt, false},
        HttpCase {"Status404", HttpFailure(Kind::BadStatus, 404, "not json"),
                  QStringLiteral("That could not be found. It may have been deleted."), std::nullopt, false},
        HttpCase {"Status413", HttpFailure(Kind::BadStatus, 413, {}),
                  QStringLiteral("That file or request is too large."), std::nullopt, false},
        HttpCase {"Status429", HttpFailure(Kind::BadStatus, 429, {}),
                  QStringLiteral("Too many requests. Please wait a moment and try again."), std::nullopt,
                  false},
        HttpCase {"Status499", HttpFailure(Kind::BadStatus, 499, {}),
                  QStringLiteral("The server could not accept that request (error 499)."), std::nullopt,
                  false},
        HttpCase {"Status500NoBody", HttpFailure(Kind::BadStatus, 500, {}),
                  QStringLiteral("The server had a problem (error 500). Please try again in a moment."),
                  std::nullopt, false},
        HttpCase {"ConnectionError", HttpFailure(Kind::Connection, std::nullopt, {}), offlineText,
                  std::nullopt, true},
        HttpCase {"ConnectTimeout", HttpFailure(Kind::ConnectTimeout, std::nullopt, {}), offlineText,
                  std::nullopt, true},
        HttpCase {"SendTimeout", HttpFailure(Kind::SendTimeout, std::nullopt, {}), offlineText, std::nullopt,
                  true},
        HttpCase {"UnknownWithoutAnswer", HttpFailure(Kind::Unknown, std::nullopt, {}), offlineText,
                  std::nullopt, true},
        HttpCase {"ReceiveTimeoutIsNotOffline", HttpFailure(Kind::ReceiveTimeout, std::nullopt, {}),
                  QStringLiteral("The server took too long to answer. Please try again."), std::nullopt,
                  false},
        HttpCase {"CancelledSaysSo", HttpFailure(Kind::Cancelled, std::nullopt, {}, QStringLiteral("x")),
                  QStringLiteral("The request was cancelled."), std::nullopt, false}),
    [](const ::testing::TestParamInfo<HttpCase> &info) { return std::string(info.param.name); });

// A thrown text is used as it stands, outer spaces included, unless it is blank; then the general
// sentence appears with "String" as the type.
TEST(ApiExceptionFrom, TextsFormatErrorsAndOthers)
{
    const QString unexpectedString = QStringLiteral(
        "Something went wrong (String). Please try again; if it keeps happening, report this message.");
    EXPECT_EQ(fromValue(QStringLiteral("  plain text ")).message(), QStringLiteral("  plain text "));
    EXPECT_EQ(fromValue(QStringLiteral("   ")).message(), unexpectedString);
    EXPECT_EQ(fromValue(QString()).message(), unexpectedString);
    EXPECT_EQ(fromValue(FormatError(QStringLiteral("Bad date: 31/02"))).message(),
              QStringLiteral("Bad date: 31/02"));
    // The general sentence names the exception's type, while its own text, "boom", is left out of
    // what the user reads.
    EXPECT_EQ(
        fromValue(std::logic_error("boom")).message(),
        QStringLiteral("Something went wrong (std::logic_error). Please try again; if it keeps happening, "
                       "report this message."));
    EXPECT_FALSE(fromValue(std::logic_error("boom")).offline());
    EXPECT_FALSE(fromValue(std::logic_error("boom")).code().has_value());
}

TEST(ApiExceptionFrom, ApiExceptionsComeBackUnchanged)
{
    const ApiException original(QStringLiteral("kept"), QStringLiteral("C1"), true);
    const ApiException back = fromValue(original);
    EXPECT_EQ(back.message(), QStringLiteral("kept"));
    EXPECT_EQ(back.code(), QStringLiteral("C1"));
    EXPECT_TRUE(back.offline());

    // The label goes into the sentence. Although that sentence speaks of no connection, offline()
    // is false here, so callers cannot tell a queued save by that flag.
    const QueuedOffline queued(QStringLiteral("Bill 12"));
    const ApiException again = fromValue(queued);
    EXPECT_EQ(again.message(),
              QStringLiteral(
                  "No connection: Bill 12 is kept on this device and goes to the server at the next sync."));
    EXPECT_FALSE(again.offline());
    EXPECT_FALSE(again.code().has_value());
    // The kind survives in the caught value itself.
    try {
        // Caught by reference, because catching by value would cut the object down to its
        // ApiException part and the cast below would give null.
        std::rethrow_exception(std::make_exception_ptr(queued));
    } catch (const ApiException &e) {
        EXPECT_NE(dynamic_cast<const QueuedOffline *>(&e), nullptr);
    }
}

// Each row expects exactly one of the two flags. Only 400 and 422 are refusals here; a 403 counts
// as transient even when the server sent a message with it.
TEST(ApiExceptionFrom, TellsRefusalsFromTransientFailures)
{
    struct Row
    {
        HttpFailure failure;
        bool refusal;
        bool transient;
    };
    const Row rows[] = {
        {HttpFailure(Kind::BadStatus, 422, errorBody(QStringLiteral("Number already used"))), true, false},
        {HttpFailure(Kind::BadStatus, 400, {}), true, false},
        {HttpFailure(Kind::BadStatus, 401, {}), false, true},
        {HttpFailure(Kind::BadStatus, 403, errorBody(QStringLiteral("No"))), false, true},
        {HttpFailure(Kind::BadStatus, 429, {}), false, true},
        {HttpFailure(Kind::BadStatus, 502, {}), false, true},
        {HttpFailure(Kind::ReceiveTimeout, std::nullopt, {}), false, true},
        {HttpFailure(Kind::Connection, std::nullopt, {}), false, true},
    };
    for (const Row &row : rows) {
        const ApiException e = fromValue(row.failure);
        // The rows have no names, so the message is printed to show which one failed.
        EXPECT_EQ(e.refusal(), row.refusal) << e.message().toStdString();
        EXPECT_EQ(e.transient(), row.transient) << e.message().toStdString();
    }
}
