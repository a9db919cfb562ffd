#pragma once

#include "features/pos/pos_state.h"

#include <QWidget>

#include <functional>

class QBoxLayout;

namespace orvane {

class BillPanel;
class ItemPicker;
class PosCubit;

// The till once items are loaded: the item picker and the bill, side by side on a wide window (the bill
// 400 wide) and stacked 5 to 6 on a narrow one.
class PosView : public QWidget
{
    Q_OBJECT

public:
    PosView(PosCubit &cubit, std::function<void(const QString &)> showError, QWidget *parent = nullptr);

    void render(const PosState &state);

    ItemPicker *picker() const { return m_picker; }
    BillPanel *bill() const { return m_bill; }
    bool sideBySide() const { return m_wide; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void arrange();

    ItemPicker *m_picker;
    BillPanel *m_bill;
    QBoxLayout *m_layout;
    bool m_wide = false;
    bool m_arranged = false;
    bool m_shownOnce = false;
};

} // namespace orvane
