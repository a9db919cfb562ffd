#pragma once

#include "data/models/tax_statement.h"

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvane {

// The challans recorded for the chosen quarter, with "Add Challan" and a remove button on each.
class ChallansCard : public QFrame
{
    Q_OBJECT

public:
    ChallansCard(std::function<void()> add, std::function<void(const QString &id)> remove,
                 QWidget *parent = nullptr);

    void render(const QString &form, const QString &taxYear, const QString &quarter,
                const QList<TaxChallan> &challans, bool busy);

    QString headingText() const;
    // Title and subtitle of each line, or the empty note.
    QStringList lines() const;
    QPushButton *addButton() const { return m_add; }
    QList<QPushButton *> removeButtons() const;

private:
    QLabel *m_heading;
    QPushButton *m_add;
    QVBoxLayout *m_rows;
    std::function<void(const QString &)> m_remove;
};

} // namespace orvane
