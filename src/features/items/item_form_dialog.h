#pragma once

#include "features/items/item_form_checks.h"
#include "features/items/item_form_cubit.h"
#include "features/items/items_services.h"
#include "shared/bound_holder.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <optional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace orvane {

class DiscardGuard;
class DateField;
class FieldValidator;
class ImageSlot;
class InlineSpinner;

// The add or edit dialog of products and services: header, "Pricing" and (for products) "Stock". Checks
// the boxes, hands the typed values to its ItemFormCubit and reacts when a save or delete ends.
class ItemFormDialog : public QDialog
{
    Q_OBJECT

public:
    ItemFormDialog(ItemsServices services, std::optional<Item> item, const QString &type,
                   QWidget *parent = nullptr);
    ~ItemFormDialog() override;

    // Escape, Cancel or closing a form whose boxes were changed asks "Discard changes?" first.
    void reject() override;

    ItemFormCubit &holder() const { return *m_cubit; }

    // "Save" / "Update" (andNew false) and "Save & New" (true).
    void save(bool andNew);
    // "Delete": asks, then deletes.
    void askDelete();
    void assignCode();

    QLineEdit *box(const QString &key) const { return m_boxes.value(key); }
    QComboBox *categoryChoice() const { return m_category; }
    QComboBox *unitChoice() const { return m_unit; }
    QComboBox *taxRateChoice() const { return m_taxRate; }
    QComboBox *discountTypeChoice() const { return m_discountType; }
    QPushButton *productButton() const { return m_product; }
    QPushButton *serviceButton() const { return m_service; }
    QTabWidget *tabs() const { return m_tabs; }
    QPushButton *primaryButton() const { return m_primary; }
    QPushButton *secondaryButton() const { return m_secondary; }
    QPushButton *addWholesaleButton() const { return m_addWholesale; }
    ImageSlot *imageSlot() const { return m_image; }

    // The fifteen typed values as the dialog hands them to the holder.
    ItemTypedValues typedValues() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QLineEdit *addBox(const QString &key, const QString &label, QBoxLayout *row, ItemBox check,
                      const QString &prefix = {});
    QLineEdit *addBox(const QString &key, const QString &label, QBoxLayout *row);
    void fill(const std::optional<Item> &item);
    void render();
    void renderCatalog();
    void react();
    void chooseType(const QString &type);
    void categoryPicked(int index);
    void unitPicked(int index);
    void placeRows();
    void placeSuffixes();

    ItemsServices m_services;
    BoundHolder<ItemFormCubit> m_cubit;
    DiscardGuard *m_discardGuard = nullptr;
    QHash<QString, QLineEdit *> m_boxes;
    QHash<QString, QWidget *> m_boxFrames;
    QHash<QString, FieldValidator *> m_validators;
    QList<QBoxLayout *> m_rows;
    QLabel *m_title = nullptr;
    QPushButton *m_product = nullptr;
    QPushButton *m_service = nullptr;
    QComboBox *m_unit = nullptr;
    QComboBox *m_category = nullptr;
    QWidget *m_reminderFrame = nullptr;
    ImageSlot *m_image = nullptr;
    QTabWidget *m_tabs = nullptr;
    QLabel *m_pricingHeading = nullptr;
    QWidget *m_pricing = nullptr;
    QWidget *m_stock = nullptr;
    QComboBox *m_saleTax = nullptr;
    QComboBox *m_discountType = nullptr;
    QWidget *m_wholesaleRow = nullptr;
    QPushButton *m_addWholesale = nullptr;
    QWidget *m_mrpFrame = nullptr;
    QComboBox *m_purchaseTax = nullptr;
    QComboBox *m_taxRate = nullptr;
    QWidget *m_cessFrame = nullptr;
    DateField *m_openingDate = nullptr;
    QLabel *m_openingQtySuffix = nullptr;
    QLabel *m_atPriceSuffix = nullptr;
    QLabel *m_minStockSuffix = nullptr;
    QPushButton *m_primary = nullptr;
    QPushButton *m_secondary = nullptr;
    InlineSpinner *m_spinner = nullptr;
    QWidget *m_form = nullptr;
    SubmitStatus m_lastStatus = SubmitStatus::idle;
    QString m_catalogShape; // the chosen ids and list sizes the choices were last built for
    bool m_andNew = false;
};

// Opens the item dialog window-modal over `context`: `item` to edit, or none for a new item of `type`.
// `onSaved` (when given) gets the stored item after each save.
ItemFormDialog *showItemForm(QWidget *context, const ItemsServices &services,
                             const std::optional<Item> &item = std::nullopt,
                             const QString &type = QStringLiteral("product"),
                             std::function<void(const Item &)> onSaved = {});

} // namespace orvane
