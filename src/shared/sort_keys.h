#pragma once

#include "shared/folded_texts.h"

#include <QVariant>

#include <cstdint>
#include <functional>
#include <vector>

namespace orvane {

// Whether the value holds one of Qt's integer or floating-point types (not a text of digits).
bool isNumericValue(const QVariant &value);

// The sort keys of one column, made once per row. A column whose values are all numbers (or all points in
// time) orders by value; any other column orders every value by its case-folded text, so that a column
// mixing numbers and texts still has one consistent order (the text 10 before the text 9). Rows without a
// value come after all others, in either direction.
//
// The keys end in one number per row, its position in the column's order (worked out once, when the keys
// are made), so that ordering any subset of the rows later compares whole numbers only, or, for a large
// subset, just walks the positions.
class SortKeys
{
public:
    SortKeys() = default;
    SortKeys(int rows, const std::function<QVariant(int row)> &valueAt);

    // Orders `rows` (indexes of rows these keys were made for). Rows with equal keys keep their given order
    // ascending and stand in its reverse descending, so that a running figure still follows the rows.
    void sort(std::vector<int> &rows, bool ascending) const;
    // A negative, zero or positive comparison of two rows' values, ascending, nones last.
    int compare(int a, int b) const;
    bool hasValue(int row) const { return m_hasValue[static_cast<size_t>(row)] != 0; }

private:
    enum class Mode : uint8_t { none, number, text };

    void rank();

    Mode m_mode = Mode::none;
    std::vector<uint8_t> m_hasValue;
    int m_valued = 0;
    std::vector<int> m_order; // rows in ascending order, rows without a value last
    std::vector<uint32_t> m_position; // each row's index in m_order
    std::vector<double> m_numbers;
    FoldedTexts m_texts;
};

// The cell comparison of the table for two single values, with the rule of SortKeys.
int compareCells(const QVariant &a, const QVariant &b);

} // namespace orvane
