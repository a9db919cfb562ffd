#pragma once

#include "core/api_exception.h"
#include "data/models/json_reader.h"
#include "support/run_task.h"
#include "support/signed_in_rig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <type_traits>

namespace orvane::test {

// Everything a repository needs, over a loopback fake service: a client that reaches it and one whose
// connections are refused, the stores behind both, and the topics announced on the change bus, recorded in
// the order they were published.
struct Harness : ClientStores
{
    Harness();

    // An access token whose payload carries `firmId`.
    static QString tokenFor(const QString &firmId);
    void signIn(const QString &firmId = QStringLiteral("42"));

    FakeService service;
    ApiClient api = clientAt(service.base());
    ApiClient offline = clientAt(FakeService::refusedBase());
    ChangeBus bus;
    QList<DataTopic> topics;
};

template<typename Repo>
Repo makeRepo(Harness &h, ApiClient &api)
{
    if constexpr (std::is_constructible_v<Repo, ApiClient &, ChangeBus &>)
        return Repo(api, h.bus);
    else if constexpr (std::is_constructible_v<Repo, ApiClient &, PrefsStore &>)
        return Repo(api, h.prefs);
    else
        return Repo(api);
}

// One operation of a repository: what it sends, what the server answers, what the caller gets back (checked
// inside `call`) and the topics announced.
template<typename Repo>
struct RepoCase
{
    std::string name;
    QByteArray method;
    const char *path; // as the service decodes it
    const char *query; // raw, as on the wire
    std::optional<QJsonValue> body; // none: the request carries no body
    QJsonValue answer;
    std::function<void(Repo &)> call;
    QList<DataTopic> topics;
    bool offlineFails = true; // without a connection the call fails with the offline error
};

template<typename Repo>
void PrintTo(const RepoCase<Repo> &c, std::ostream *os)
{
    *os << c.name;
}

template<typename Repo>
std::string caseName(const ::testing::TestParamInfo<RepoCase<Repo>> &info)
{
    return info.param.name;
}

QJsonValue parse(const char *json);
// A list holding the objects given, each as JSON text.
QJsonValue listOf(std::initializer_list<const char *> objects);

template<typename Repo>
class RepoTable : public ::testing::TestWithParam<RepoCase<Repo>>
{
protected:
    void exchangesAsListed()
    {
        const RepoCase<Repo> &c = this->GetParam();
        h.service.on(c.method, QString::fromUtf8(c.path), FakeAnswer::json(c.answer));
        Repo repo = makeRepo<Repo>(h, h.api);
        c.call(repo);
        ASSERT_EQ(h.service.requests().size(), 1);
        const FakeRequest &r = h.service.requests().first();
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.path, QString::fromUtf8(c.path));
        EXPECT_EQ(r.query, QString::fromUtf8(c.query));
        if (c.body)
            EXPECT_EQ(r.json(), *c.body) << r.body.toStdString();
        else
            EXPECT_TRUE(r.body.isEmpty()) << r.body.toStdString();
        EXPECT_EQ(h.topics, c.topics);
    }

    void serverErrorPassesThrough()
    {
        const RepoCase<Repo> &c = this->GetParam();
        h.service.on(c.method, QString::fromUtf8(c.path),
                     FakeAnswer::error(422, QStringLiteral("Number already used"), QStringLiteral("E_DUP")));
        Repo repo = makeRepo<Repo>(h, h.api);
        try {
            c.call(repo);
            ADD_FAILURE() << "the call succeeded";
        } catch (const ApiException &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Number already used"));
            EXPECT_EQ(e.code(), QStringLiteral("E_DUP"));
        }
        EXPECT_TRUE(h.topics.isEmpty());
    }

    void offlineFails()
    {
        const RepoCase<Repo> &c = this->GetParam();
        if (!c.offlineFails)
            GTEST_SKIP() << "works without a connection";
        Repo repo = makeRepo<Repo>(h, h.offline);
        try {
            c.call(repo);
            ADD_FAILURE() << "the call succeeded";
        } catch (const ApiException &e) {
            EXPECT_TRUE(e.offline()) << e.message().toStdString();
        }
        EXPECT_TRUE(h.topics.isEmpty());
    }

    Harness h;
};

// The three table tests every repository runs over its cases.
#define ORVANE_REPOSITORY_TABLE(Fixture, cases)                                                              \
    TEST_P(Fixture, ExchangesAsListed)                                                                       \
    {                                                                                                        \
        exchangesAsListed();                                                                                 \
    }                                                                                                        \
    TEST_P(Fixture, ServerErrorPassesThroughAndAnnouncesNothing)                                             \
    {                                                                                                        \
        serverErrorPassesThrough();                                                                          \
    }                                                                                                        \
    TEST_P(Fixture, OfflineFailsAndAnnouncesNothing)                                                         \
    {                                                                                                        \
        offlineFails();                                                                                      \
    }                                                                                                        \
    INSTANTIATE_TEST_SUITE_P(Operations, Fixture, ::testing::ValuesIn(cases),                                \
                             [](const auto &info) { return info.param.name; })

} // namespace orvane::test

// QString and friends in assertion messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QJsonValue &v, std::ostream *os)
{
    *os << QJsonDocument(QJsonArray {v}).toJson(QJsonDocument::Compact).toStdString();
}
QT_END_NAMESPACE
