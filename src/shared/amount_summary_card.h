#pragma once

#include <QList>
#include <QWidget>

#include <utility>

namespace orvane {

// A card with a title, the amount in large bold type and, when given, a row of "label: value" entries.
class AmountSummaryCard : public QWidget
{
    Q_OBJECT

public:
    using Lines = QList<std::pair<QString, QString>>;

    AmountSummaryCard(const QString &title, const QString &amount, Lines lines = {},
                      QWidget *parent = nullptr);
};

} // namespace orvane
