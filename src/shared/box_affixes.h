#pragma once

#include <QString>

class QLabel;
class QLineEdit;

namespace orvane {

// A unit shown inside a text box beside what is typed, and kept while something is typed: a prefix at the
// box's start ("₹ "), a suffix at its end ("% per annum", "months"). The typed text keeps clear of it,
// whatever the box's width. Returns the label that shows it.
QLabel *setBoxPrefix(QLineEdit *box, const QString &prefix);
QLabel *setBoxSuffix(QLineEdit *box, const QString &suffix);

} // namespace orvane
