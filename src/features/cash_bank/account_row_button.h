#pragma once

#include "shared/design/app_text.h"

#include <QPushButton>

namespace orvane {

class ElidedLabel;

// One entry of a master list: a name (cut with an ellipsis where the amount leaves it no room, and then whole
// in the tooltip) and an amount, flat, highlighted while chosen.
// A click, Enter or Space chooses it.
class AccountRowButton : public QPushButton
{
    Q_OBJECT

public:
    AccountRowButton(const QString &name, const QString &amount, AppText::Role amountTone,
                     const QString &subtitle = {}, QWidget *parent = nullptr);

    void setChosen(bool chosen);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_fullName;
    ElidedLabel *m_name;
};

} // namespace orvane
