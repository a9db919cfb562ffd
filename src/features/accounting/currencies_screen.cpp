/*
 * Shows the currencies as rows that can be searched and sorted, and lets the user add, change,
 * delete and export them. The cubit loads the list through the repository; its state goes to
 * renderRows, which has the RowsCard build or refresh each row through rowFor. Row buttons carry
 * only an id and look the currency up when clicked. Dialog callbacks hold the cubit weakly, so
 * they leave the list alone once the screen has let go of it.
 */
#include "features/accounting/currencies_screen.h"

#include "data/repositories/accounting_repository.h"
#include "features/accounting/accounting_row.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_buttons.h"
#include "shared/empty_state.h"
#include "shared/export_menu.h"
#include "shared/field_validator.h"
#include "shared/format.h"
#include "shared/list_cubit_view.h"
#include "shared/number_input.h"
#include "shared/page_scope.h"
#include "shared/rows_card.h"
#include "shared/submit_dialog.h"
#include "shared/table_export.h"
#include "shared/titled_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// A labelled input; `prefix` stands before the box ("₹ ").
QWidget *labelled(const QString &label, QLineEdit *input, const QString &prefix = {})
{
    // The box comes back without a parent, so the caller has to place it; the input becomes its
    // child and is deleted with it.
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 6);
    auto *caption = new QLabel(label, box);
    caption->setBuddy(input);
    input->setAccessibleName(label);
    layout->addWidget(caption);
    if (prefix.isEmpty()) {
        input->setParent(box);
        layout->addWidget(input);
    } else {
        auto *line = new QHBoxLayout;
        line->addWidget(new QLabel(prefix, box));
        input->setParent(box);
        line->addWidget(input, 1);
        layout->addLayout(line);
    }
    return box;
}

} // namespace

// The cubit's loader keeps a plain pointer to the repository, which must therefore outlive the
// screen and its cubit.
CurrenciesScreen::CurrenciesScreen(AccountingRepository &accounting, FileDialogs &dialogs,
                                   std::function<QString()> firmName, QWidget *parent)
    : QWidget(parent)
    , m_accounting(&accounting)
    , m_cubit(std::make_shared<ListCubit<Currency>>(
          [repository = &accounting] { return repository->currencies(); }))
{
    auto *exportMenu = new ExportMenu([this] { return exportRows(); }, dialogs, std::move(firmName));
    auto *add = new QPushButton(u"Add Currency"_s);
    AppButtons::apply(add, AppButtons::Style::filled);
    connect(add, &QPushButton::clicked, this, [this] { showCurrencyDialog(std::nullopt); });

    // The first callback makes the card, along with what it shows when there are no rows; the
    // second fills it from the state. The cast in the second relies on the first making a
    // RowsCard.
    auto *list = new ListCubitView<Currency>(
        m_cubit.shared(),
        [this](const ListState<Currency> &) {
            return new RowsCard({}, [this] {
                return new EmptyState(style()->standardIcon(QStyle::SP_FileDialogListView),
                                      u"No currencies added"_s, u"Everything is in rupees."_s);
            });
        },
        [this](QWidget *card, const ListState<Currency> &s) {
            renderRows(static_cast<RowsCard *>(card), s);
        });
    auto *page =
        new TitledPage(u"Currencies"_s,
                       u"Add a currency to print sale documents in it. You pick the currency and rate on "
                       "the invoice; your books, party balances and reports stay in rupees."_s,
                       {exportMenu, add}, {list}, this);
    fillWithPage(this, u"Currencies"_s, page, [this] { showCurrencyDialog(std::nullopt); });

    // Started and not awaited: the view follows the cubit's state from here on.
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

CurrenciesScreen::~CurrenciesScreen() = default;

void CurrenciesScreen::renderRows(RowsCard *card, const ListState<Currency> &state)
{
    // The lists run parallel to state.items: index i stands for the same currency in each of them
    // and in rowFor. The row callback holds `state` by reference, so it may run only while this
    // call lasts.
    QStringList keys;
    QStringList searchTexts;
    QVariantList codes;
    QVariantList rates;
    for (const Currency &currency : state.items) {
        keys << currency.id;
        // Code and symbol go in together, as in "USD $", so a search can find a currency by
        // either.
        searchTexts << currency.code + u" "_s + currency.symbol;
        codes << currency.code;
        rates << currency.rate;
    }
    card->setRows(
        keys, [this, &state](int i, QWidget *existing) { return rowFor(state.items.at(i), existing); },
        searchTexts, RowsCard::SortColumns {{u"Code"_s, codes}, {u"Rate"_s, rates}});
}

QWidget *CurrenciesScreen::rowFor(const Currency &currency, QWidget *existing)
{
    // For USD this starts "1 USD = " and ends with the rate as money() writes it.
    const QString rate = u"1 "_s + currency.code + u" = "_s + money(currency.rate);
    // The cast also gives null when there is no row yet, so one test covers both cases. Buttons
    // are added only to a new row, or a refresh would double them; texts and badge are set either
    // way.
    auto *row = qobject_cast<AccountingRow *>(existing);
    if (!row) {
        row = new AccountingRow(currency.code, rate, QString());
        row->setObjectName(u"currency:"_s + currency.id);
        // Only the id is captured, because a reused row outlives the values it was built with. A
        // captured currency would open the dialog with an old rate after a reload.
        const QString id = currency.id;
        row->addAction(u"changeRate"_s, style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                       u"Change rate"_s, [this, id] {
                           // A currency that has left the list opens nothing.
                           if (const std::optional<Currency> current = itemWithId(m_cubit->state(), id))
                               showCurrencyDialog(current);
                       });
        row->addAction(u"delete"_s, style()->standardIcon(QStyle::SP_TrashIcon), u"Delete"_s,
                       [this, id] { deleteCurrency(id); });
    }
    row->setTexts(currency.code, rate, QString());
    row->setBadge(currency.symbol);
    return row;
}

SubmitDialog<QList<Currency>> *CurrenciesScreen::showCurrencyDialog(std::optional<Currency> currency)
{
    auto *code = new QLineEdit;
    code->setPlaceholderText(u"USD"_s);
    code->setMaxLength(3);
    // Typed in capitals.
    connect(code, &QLineEdit::textEdited, code, [code](const QString &text) {
        // setText sends the cursor to the end, so its place is put back and typing in the middle
        // goes on where it was. It does not emit textEdited, so this handler does not call itself.
        const QString upper = text.toUpper();
        if (upper != text) {
            const int at = code->cursorPosition();
            code->setText(upper);
            code->setCursorPosition(at);
        }
    });
    QWidget *codeBox = labelled(u"Currency Code *"_s, code);
    // The pattern takes small letters too, as the save turns the code into capitals anyway.
    FieldValidator::attach(
        code, Validators::pattern(u"Currency code"_s, u"^[A-Za-z]{3}$"_s, u"3 letters, like USD"_s, true));
    auto *symbol = new QLineEdit;
    symbol->setPlaceholderText(u"$"_s);
    symbol->setMaxLength(6);
    QWidget *symbolBox = labelled(u"Symbol *"_s, symbol);
    FieldValidator::attach(symbol, Validators::required(u"Currency symbol"_s));
    auto *rate = new QLineEdit;
    acceptOnlyNumbers(rate);
    rate->setPlaceholderText(u"83.50"_s);
    rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    QWidget *rateBox = labelled(u"Value of 1 unit in ₹ *"_s, rate, u"₹ "_s);
    NumberOptions rateRule;
    rateRule.required = true;
    rateRule.positive = true;
    FieldValidator::attach(rate, Validators::number(u"Exchange rate"_s, rateRule));
    if (currency) {
        code->setText(currency->code);
        // The save names the currency by its code and passes no id, so the code is locked while
        // editing.
        code->setReadOnly(true);
        symbol->setText(currency->symbol);
        rate->setText(numText(currency->rate));
    }

    // The focus goes to the first box that can be changed: the code when adding, the symbol when
    // editing.
    auto build = [codeBox, symbolBox, rateBox, code, symbol,
                  editing = currency.has_value()](std::function<void()>) {
        (editing ? symbol : code)->setFocus();
        return QList<QWidget *> {codeBox, symbolBox, rateBox};
    };
    AccountingRepository *repository = m_accounting;
    // The boxes are read when the action runs, not when the dialog is built, so it saves what was
    // typed last. A rate that parseNum cannot read goes out as 0.
    auto action = [repository, code, symbol, rate] {
        return repository->saveCurrency(code->text().trimmed().toUpper(), parseNum(rate->text()).value_or(0),
                                        symbol->text().trimmed());
    };
    std::weak_ptr<ListCubit<Currency>> weak = m_cubit.shared();
    return showSubmitDialog<QList<Currency>>(this, currency ? u"Edit "_s + currency->code : u"Add Currency"_s,
                                             build, action, [weak](const QList<Currency> &) {
                                                 if (auto cubit = weak.lock()) {
                                                     auto task = cubit->load();
                                                     Q_UNUSED(task);
                                                 }
                                             });
}

void CurrenciesScreen::deleteCurrency(const QString &id)
{
    // Looked up for its code, which the question shows; an id no longer in the list ends here
    // without a question.
    const std::optional<Currency> currency = itemWithId(m_cubit->state(), id);
    if (!currency)
        return;
    AccountingRepository *accounting = m_accounting;
    std::weak_ptr<ListCubit<Currency>> weak = m_cubit.shared();
    confirmDelete(this, u"Delete "_s + currency->code + u"? Documents already made in it keep their rate."_s,
                  u"Delete currency"_s, [accounting, weak, id] {
                      if (auto cubit = weak.lock()) {
                          // The delete runs through the cubit, not straight on the repository, so
                          // the list's holder takes part in it. If the cubit is gone by the time
                          // the user confirms, nothing is deleted.
                          auto task = cubit->run([accounting, id] { return accounting->deleteCurrency(id); });
                          Q_UNUSED(task);
                      }
                  });
}

TableExport CurrenciesScreen::exportRows() const
{
    TableExport data;
    data.title = u"Currencies"_s;
    data.headers = {u"Code"_s, u"Symbol"_s, u"Rate (₹)"_s};
    // Takes all items in the order of the state; a search or sort made in the card is not applied.
    // The rate stays a bare value, as the header carries the ₹.
    for (const Currency &currency : m_cubit->state().items)
        data.rows << QVariantList {currency.code, currency.symbol, currency.rate};
    return data;
}

} // namespace orvane

#include "moc_currencies_screen.cpp"
