#pragma once

#include "core/api_result.h"
#include "core/state/cubit.h"
#include "features/tax/tax_statements_state.h"

#include <QDate>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace orvane {

// The quarterly TDS/TCS statement, its challans, the deductor details and the annual return download.
// Every change runs through one guarded runner (`act`): one action at a time (another is dropped), then the
// quarter is reloaded and the outcome reported once through `revision`.
class TaxStatementsCubit : public Cubit<TaxStatementsState>
{
    Q_OBJECT

public:
    using Today = std::function<QDate()>;
    using Action = std::function<QCoro::Task<>()>;

    explicit TaxStatementsCubit(TaxStatementsRepository &repository, Today today = {},
                                QObject *parent = nullptr);

    QCoro::Task<> load();
    QCoro::Task<> periodChanged(std::optional<QString> form, std::optional<QString> taxYear,
                                std::optional<QString> quarter);
    QCoro::Task<> saveDeductor(Deductor deductor);
    QCoro::Task<> addChallan(QString bsrCode, QString challanNo, QString depositDate, qint64 tax,
                             qint64 interest, qint64 fee);
    QCoro::Task<> removeChallan(QString id);
    // Writes the statement's file to `path` as ASCII; a file with other characters is not written.
    QCoro::Task<> saveStatement(QString path);
    // Fetches the annual return of the financial year ("2025-26") and offers it as `pendingFile`.
    QCoro::Task<> fetchGstr9(QString year);
    // Writes the offered file to `path`.
    QCoro::Task<> savePendingFile(QString path);
    // The guarded runner: ignored while another action runs.
    QCoro::Task<> act(Action action, std::optional<QString> done);

    // The statement's file name, with ".txt" forced.
    QString statementFileName() const;

private:
    struct Period
    {
        QString form, taxYear, quarter;
        bool operator==(const Period &) const = default;
    };
    Period period() const;
    QCoro::Task<ApiResult<void>> refresh();
    QCoro::Task<> saveDeductorStep(Deductor deductor);
    QCoro::Task<> addChallanStep(QString kind, QString taxYear, QString quarter, QString bsrCode,
                                 QString challanNo, QString depositDate, qint64 tax, qint64 interest,
                                 qint64 fee);
    QCoro::Task<> removeChallanStep(QString id);
    QCoro::Task<> fetchGstr9Step(QString year);
    template<typename F>
    void change(F edit, bool bump = false);

    TaxStatementsRepository *m_repository;
    std::optional<Period> m_shown; // the period whose statement and challans are on screen
};

// The ASCII bytes of a statement file, or none when it holds any other character.
std::optional<QByteArray> asciiBytes(const QString &text);

// `name` with its extension replaced by (or extended with) `extension` (".txt").
QString withExtension(const QString &name, const QString &extension);

// The annual return's JSON written with two-space indentation, as UTF-8.
QByteArray indentedJson(const QJsonValue &json);

} // namespace orvane
