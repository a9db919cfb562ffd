#pragma once

#include "features/utilities/barcode_cubit.h"
#include "shared/bound_holder.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class StateSwitcher;

// "/barcode": a label count per product with an item code, the sale-price choice and "Preview", which hands
// the entries to `preview` (none: the button is hidden).
class BarcodeGeneratorScreen : public QWidget
{
    Q_OBJECT

public:
    using Preview = std::function<void(QList<BarcodeEntry> entries, bool showPrice)>;

    explicit BarcodeGeneratorScreen(std::shared_ptr<BarcodeCubit> cubit, Preview preview,
                                    QWidget *parent = nullptr);
    ~BarcodeGeneratorScreen() override;

    BarcodeCubit &holder() const { return *m_cubit; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render(const BarcodeState &state);
    // Moves the focus from one count to the count `step` rows away; false when there is none.
    bool stepCount(QLineEdit *from, int step);
    QWidget *makeContent(const BarcodeState &state);
    void reload();

    BoundHolder<BarcodeCubit> m_cubit;
    Preview m_preview;
    StateSwitcher *m_switcher;
    QList<Item> m_shownItems;
    bool m_hasContent = false;
    QCheckBox *m_showPrice = nullptr;
    QPushButton *m_previewButton = nullptr;
    QList<QLineEdit *> m_counts; // the count boxes, top to bottom
};

} // namespace orvane
