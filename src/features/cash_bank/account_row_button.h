#pragma once

#include "shared/design/app_text.h"

#include <QPushButton>

class QLabel;

namespace orvane {

// One entry of a master list: a name (cut with an ellipsis) and an amount, flat, highlighted while chosen.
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
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_fullName;
    QLabel *m_name;
};

} // namespace orvane
