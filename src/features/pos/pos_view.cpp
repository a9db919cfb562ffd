#include "features/pos/pos_view.h"

#include "core/keyboard/scan_field.h"
#include "features/pos/bill_panel.h"
#include "features/pos/item_picker.h"
#include "shared/is_wide.h"
#include "shared/tab_chain.h"

#include <QBoxLayout>
#include <QListView>
#include <QScrollArea>

namespace orvane {

PosView::PosView(PosCubit &cubit, std::function<void(const QString &)> showError, QWidget *parent)
    : QWidget(parent)
{
    m_picker = new ItemPicker(cubit, std::move(showError), this);
    m_bill = new BillPanel(cubit, this);
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_picker, 1);
    m_layout->addWidget(m_bill, 0);
}

void PosView::render(const PosState &state)
{
    m_picker->render(state);
    m_bill->render(state);
    // Tab follows the screen: the scan box, the grid, the bill's lines, customer and payment, then Clear and
    // the save buttons. The lines are made anew as the bill changes, and new widgets join the chain at its
    // end.
    chainTabsAfter(m_picker->scanField(), QList<QWidget *> {m_picker->grid()} + m_bill->tabStops());
}

void PosView::arrange()
{
    const bool wide = isWide(this);
    m_bill->paymentArea()->setMaximumHeight(std::max(120, window()->height() / 2));
    if (m_arranged && wide == m_wide)
        return;
    m_arranged = true;
    m_wide = wide;
    if (wide) {
        m_layout->setDirection(QBoxLayout::LeftToRight);
        m_bill->setFixedWidth(400);
        m_bill->setMinimumHeight(0);
        m_layout->setStretch(0, 1);
        m_layout->setStretch(1, 0);
    } else {
        m_layout->setDirection(QBoxLayout::TopToBottom);
        m_bill->setMinimumWidth(0);
        m_bill->setMaximumWidth(QWIDGETSIZE_MAX);
        m_layout->setStretch(0, 5);
        m_layout->setStretch(1, 6);
    }
}

void PosView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void PosView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    arrange();
    // The scan box takes the focus when the till opens on a wide window.
    const bool first = !m_shownOnce;
    m_shownOnce = true;
    if (first && m_wide)
        m_picker->scanField()->setFocus(Qt::OtherFocusReason);
}

} // namespace orvane

#include "moc_pos_view.cpp"
