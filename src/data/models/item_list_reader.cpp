#include "data/models/item_list_reader.h"

#include <simdjson.h>

#include <cmath>
#include <cstdint>
#include <string_view>

namespace orvane {

namespace {

using simdjson::dom::element;

QString fromUtf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Each setter reads one value that is present and not null into its field (required or optional), as the
// record reader does; false when the value has another type.
template<auto field>
bool text(Item &item, element value)
{
    std::string_view s;
    if (value.get_string().get(s))
        return false;
    item.*field = fromUtf8(s);
    return true;
}

template<auto field>
bool number(Item &item, element value)
{
    double d;
    if (value.get_double().get(d))
        return false;
    item.*field = d;
    return true;
}

template<auto field>
bool flag(Item &item, element value)
{
    bool b;
    if (value.get_bool().get(b))
        return false;
    item.*field = b;
    return true;
}

// A number made whole by dropping its fraction; one with no 64-bit whole number to become is refused.
template<std::optional<qint64> Item::*field>
bool optInteger(Item &item, element value)
{
    double d;
    if (value.get_double().get(d))
        return false;
    d = std::trunc(d);
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        return false;
    item.*field = static_cast<qint64>(d);
    return true;
}

struct Field
{
    std::string_view key;
    bool required;
    bool (*read)(Item &, element);
};

// In the order the service sends them, so that the next key is mostly the one looked at first.
constexpr Field kFields[] = {
    {"id", true, text<&Item::id>},
    {"type", true, text<&Item::type>},
    {"name", true, text<&Item::name>},
    {"hsnCode", false, text<&Item::hsnCode>},
    {"unit", false, text<&Item::unit>},
    {"categoryId", false, text<&Item::categoryId>},
    {"categoryName", false, text<&Item::categoryName>},
    {"itemCode", false, text<&Item::itemCode>},
    {"salePrice", true, number<&Item::salePrice>},
    {"salePriceIncludesTax", true, flag<&Item::salePriceIncludesTax>},
    {"saleDiscount", true, number<&Item::saleDiscount>},
    {"saleDiscountType", true, text<&Item::saleDiscountType>},
    {"wholesalePrice", false, number<&Item::wholesalePrice>},
    {"wholesaleMinQty", false, number<&Item::wholesaleMinQty>},
    {"purchasePrice", true, number<&Item::purchasePrice>},
    {"purchasePriceIncludesTax", true, flag<&Item::purchasePriceIncludesTax>},
    {"gstRate", false, number<&Item::gstRate>},
    {"openingQty", true, number<&Item::openingQty>},
    {"openingPrice", false, number<&Item::openingPrice>},
    {"openingDate", true, text<&Item::openingDate>},
    {"minStock", false, number<&Item::minStock>},
    {"location", false, text<&Item::location>},
    {"imageFileId", false, text<&Item::imageFileId>},
    {"cessRate", false, number<&Item::cessRate>},
    {"mrp", false, number<&Item::mrp>},
    {"serviceReminderDays", false, optInteger<&Item::serviceReminderDays>},
    {"stockQty", true, number<&Item::stockQty>},
    {"stockValue", true, number<&Item::stockValue>},
    {"lowStock", true, flag<&Item::lowStock>},
};
constexpr int kFieldCount = int(std::size(kFields));
static_assert(kFieldCount <= 32);

constexpr std::uint32_t requiredFields()
{
    std::uint32_t mask = 0;
    for (int i = 0; i < kFieldCount; ++i) {
        if (kFields[i].required)
            mask |= 1u << i;
    }
    return mask;
}
constexpr std::uint32_t kRequired = requiredFields();

// The field of `key`, trying `hint` first; -1 for a key records do not read.
int fieldOf(std::string_view key, int hint)
{
    if (hint < kFieldCount && kFields[hint].key == key)
        return hint;
    for (int i = 0; i < kFieldCount; ++i) {
        if (kFields[i].key == key)
            return i;
    }
    return -1;
}

bool readItem(element value, Item &item)
{
    simdjson::dom::object object;
    if (value.get_object().get(object))
        return false;
    std::uint32_t seen = 0;
    std::uint32_t given = 0; // present and not null
    int hint = 0;
    for (const simdjson::dom::key_value_pair pair : object) {
        const int f = fieldOf(pair.key, hint);
        if (f < 0)
            continue;
        hint = f + 1;
        const std::uint32_t bit = 1u << f;
        if (seen & bit)
            return false;
        seen |= bit;
        if (pair.value.is_null())
            continue;
        if (!kFields[f].read(item, pair.value))
            return false;
        given |= bit;
    }
    return (given & kRequired) == kRequired;
}

} // namespace

DirectItemReader::DirectItemReader()
    : m_parser(std::make_unique<simdjson::dom::parser>())
{ }

DirectItemReader::~DirectItemReader() = default;

std::optional<QList<Item>> DirectItemReader::read(QByteArrayView listText)
{
    element document;
    if (m_parser->parse(listText.data(), size_t(listText.size())).get(document))
        return std::nullopt;
    simdjson::dom::array list;
    if (document.get_array().get(list))
        return std::nullopt;
    QList<Item> items;
    items.reserve(qsizetype(list.size())); // a count that saturates for a list beyond 16M elements
    for (const element value : list) {
        if (!readItem(value, items.emplace_back()))
            return std::nullopt;
    }
    return items;
}

} // namespace orvane
