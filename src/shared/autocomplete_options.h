#pragma once

#include <QFrame>

#include <functional>

class QListWidget;

namespace orvane {

// The suggestion list under an autocomplete field: a card at most `maxWidth` wide and 260 high with one dense
// row per option (title, optional subtitle, and a small end text such as a price or a balance). The
// highlighted option follows the field's Up and Down keys and is tinted with the focus colour; a click
// selects an option.
class AutocompleteOptions : public QFrame
{
    Q_OBJECT

public:
    using Text = std::function<QString(int index)>;

    AutocompleteOptions(int maxWidth, int count, std::function<void(int index)> onSelected, Text title,
                        Text subtitle = {}, Text endText = {}, QWidget *parent = nullptr);

    // Marks the option and scrolls it into view by the smallest movement that shows it whole.
    void setHighlighted(int index);
    int highlighted() const;
    QListWidget *list() const { return m_list; }

private:
    QListWidget *m_list;
};

} // namespace orvane
