#pragma once

#include "data/repositories/auth_repository.h"
#include "data/repositories/utilities_repository.h"
#include "shared/file_dialogs.h"
#include "support/signed_in_rig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvane::test {

// Open dialogs that hand back the next prepared path; none once they run out.
class ScriptedFileDialogs : public FileDialogs
{
public:
    void openFile(const QStringList &extensions, QWidget *, Picked picked) override
    {
        askedFor = extensions;
        if (!paths.isEmpty())
            picked(paths.takeFirst());
    }
    void saveFile(const QString &, QWidget *, Picked) override { }

    QList<QString> paths;
    QStringList askedFor;
};

// The login and company requests over a loopback fake service, signed in to firm "A".
struct TeamBackend : SignedInRig
{
    static QJsonObject userJson(const QString &firmId, const QString &role = QStringLiteral("owner"))
    {
        return {{QStringLiteral("id"), QStringLiteral("u1")},
                {QStringLiteral("email"), QStringLiteral("asha@example.com")},
                {QStringLiteral("fullName"), QStringLiteral("Asha")},
                {QStringLiteral("role"), role},
                {QStringLiteral("firm"),
                 QJsonObject {{QStringLiteral("id"), firmId},
                              {QStringLiteral("name"), QString(QStringLiteral("Firm ") + firmId)}}}};
    }

    AuthRepository auth {api, prefs};
    UtilitiesRepository utilities {api, bus};
    ScriptedFileDialogs dialogs;
};

} // namespace orvane::test
