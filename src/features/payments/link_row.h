#pragma once

#include <QString>

namespace orvane {

// One open document of the chosen party that a payment can be set against, with what the user typed for it.
struct LinkRow
{
    QString invoiceId;
    QString number; // as shown, with the kind for notes
    QString date; // yyyy-MM-dd, empty when unknown
    double total = 0;
    double unpaid = 0; // the most this payment may set against the document
    QString amount; // as typed, empty for nothing

    LinkRow withAmount(QString text) const
    {
        LinkRow copy = *this;
        copy.amount = std::move(text);
        return copy;
    }

    bool operator==(const LinkRow &) const = default;
};

} // namespace orvane
