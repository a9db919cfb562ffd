/*
 * Supplies the fixed GST rates and state codes for the pickers, and the text that labels them. The
 * lists are built once and returned by reference, and their order is the order shown.
 */
#include "data/models/gst.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace orvane {

const QList<double> &gstRateChoices()
{
    static const QList<double> rates = {0, 0.1, 0.25, 1.5, 3, 5, 6, 12, 18, 28, 40};
    return rates;
}

QString gstRateLabel(double rate)
{
    return u"GST@"_s + QString::number(rate, 'f', QLocale::FloatingPointShortest) + u'%';
}

QString gstRateLabel(std::optional<double> rate, GstNoRateLabel noRate)
{
    // Tests whether a rate is present, not whether it is above zero: a rate of 0 gives "GST@0%",
    // and only an absent one gives "NONE" or "None".
    if (rate)
        return gstRateLabel(*rate);
    return noRate == GstNoRateLabel::Lines ? u"NONE"_s : u"None"_s;
}

const QList<GstState> &gstStateCodes()
{
    // Codes are text because the leading zero belongs to them: "07" as a number would become 7.
    static const QList<GstState> states = {
        {u"01"_s, u"Jammu and Kashmir"_s},
        {u"02"_s, u"Himachal Pradesh"_s},
        {u"03"_s, u"Punjab"_s},
        {u"04"_s, u"Chandigarh"_s},
        {u"05"_s, u"Uttarakhand"_s},
        {u"06"_s, u"Haryana"_s},
        {u"07"_s, u"Delhi"_s},
        {u"08"_s, u"Rajasthan"_s},
        {u"09"_s, u"Uttar Pradesh"_s},
        {u"10"_s, u"Bihar"_s},
        {u"11"_s, u"Sikkim"_s},
        {u"12"_s, u"Arunachal Pradesh"_s},
        {u"13"_s, u"Nagaland"_s},
        {u"14"_s, u"Manipur"_s},
        {u"15"_s, u"Mizoram"_s},
        {u"16"_s, u"Tripura"_s},
        {u"17"_s, u"Meghalaya"_s},
        {u"18"_s, u"Assam"_s},
        {u"19"_s, u"West Bengal"_s},
        {u"20"_s, u"Jharkhand"_s},
        {u"21"_s, u"Odisha"_s},
        {u"22"_s, u"Chhattisgarh"_s},
        {u"23"_s, u"Madhya Pradesh"_s},
        {u"24"_s, u"Gujarat"_s},
        {u"26"_s, u"Dadra and Nagar Haveli and Daman and Diu"_s},
        {u"27"_s, u"Maharashtra"_s},
        {u"29"_s, u"Karnataka"_s},
        {u"30"_s, u"Goa"_s},
        {u"31"_s, u"Lakshadweep"_s},
        {u"32"_s, u"Kerala"_s},
        {u"33"_s, u"Tamil Nadu"_s},
        {u"34"_s, u"Puducherry"_s},
        {u"35"_s, u"Andaman and Nicobar Islands"_s},
        {u"36"_s, u"Telangana"_s},
        {u"37"_s, u"Andhra Pradesh"_s},
        {u"38"_s, u"Ladakh"_s},
        {u"97"_s, u"Other Territory"_s},
    };
    return states;
}

QString gstStateLabel(const GstState &state)
{
    return state.name + QStringLiteral(" (") + state.code + QLatin1Char(')');
}

} // namespace orvane
