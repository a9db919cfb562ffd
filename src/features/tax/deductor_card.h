#pragma once

#include "data/models/tax_statement.h"
#include "data/repositories/tax_statements_repository.h"

#include <QFrame>
#include <QHash>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace orvane {

// The deductor categories of the statement file, in the order offered: ("K", "Company"), ...
const QList<QPair<QString, QString>> &deductorCategories();

// The deductor details the statement file needs, filled from one deductor when it is built; the page
// builds it again whenever the held deductor changes.
class DeductorCard : public QFrame
{
    Q_OBJECT

public:
    DeductorCard(const Deductor &deductor, const TaxCodeTable &tdsSections, const TaxCodeTable &tcsCodes,
                 std::function<void(Deductor)> save, QWidget *parent = nullptr);

    void setBusy(bool busy);
    // "Save": checks the fields and hands the typed deductor on when all pass.
    void submit();
    // The deductor as typed and chosen.
    Deductor typed() const;

    QComboBox *category() const { return m_category; }
    QLineEdit *box(const QString &key) const { return m_boxes.value(key); }
    QComboBox *tdsSection() const { return m_tds; }
    QComboBox *tcsCode() const { return m_tcs; }
    QPushButton *saveButton() const { return m_save; }

private:
    Deductor m_deductor;
    std::function<void(Deductor)> m_onSave;
    QComboBox *m_category;
    QComboBox *m_tds;
    QComboBox *m_tcs;
    QHash<QString, QLineEdit *> m_boxes;
    QPushButton *m_save;
};

} // namespace orvane
