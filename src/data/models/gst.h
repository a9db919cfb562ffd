#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// The GST rates in per cent that every tax-rate picker offers, in order. Pickers put a separate no-rate
// choice before them; it is not the rate 0.
const QList<double> &gstRateChoices();

// Where the no-rate choice appears: "NONE" in document and expense lines, "None" in the item form, the
// expense-item dialog and bulk item update.
enum class GstNoRateLabel { Lines, Forms };

// "GST@" + the rate + "%": a whole rate without a decimal point (18, not 18.0), a fractional one as it is.
QString gstRateLabel(double rate);
// The label of a picker entry: the no-rate choice when `rate` is absent.
QString gstRateLabel(std::optional<double> rate, GstNoRateLabel noRate);

// A two-digit GST state code with its state's name.
struct GstState
{
    QString code;
    QString name;

    bool operator==(const GstState &) const = default;
};

// The 37 state codes used in GSTINs, in the order every state picker lists them ("25" and "28" are not
// codes; "97" follows "38"). States are stored as the code.
const QList<GstState> &gstStateCodes();
// How a state is named in every picker and label: "Gujarat (24)".
QString gstStateLabel(const GstState &state);

} // namespace orvane
