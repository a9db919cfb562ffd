/*
 * Turns each edit made on the document form into a new published state: a handler copies the
 * current state, alters the copy and emits it, so the published state is not modified in place.
 * Lines are found by `uid`, charges and payment parts by `key`, and new ones draw these from the
 * same counter. Picking an item or party fills several fields at once, and line edits keep price,
 * quantity and discount in step. The coroutines fetch lists first; a newly added party then goes
 * through the same path as one picked by hand.
 */
#include "features/invoices/invoice_form_cubit.h"

#include "core/api_result.h"
#include "data/models/money.h"
#include "data/models/payment_modes.h"
#include "data/repositories/items_repository.h"
#include "data/repositories/parties_repository.h"
#include "features/invoices/invoice_suggestions.h"
#include "shared/format.h"

namespace orvane {

// While `edit` runs, state() still gives the old state, so helpers that read it, such as itemById
// and priceFor, don't see what `edit` has changed so far. Everything `edit` does reaches listeners
// as one publish.
template<typename F>
void InvoiceFormCubit::change(F edit)
{
    auto s = state();
    s.error.reset();
    s.issue.reset();
    edit(s);
    emit(std::move(s));
}

// A `uid` that matches no line still publishes, with the failure cleared. `edit` must not add or
// remove lines, because the loop is walking `s.lines`; itemSelected has its own indexed loop for
// that reason.
template<typename F>
void InvoiceFormCubit::changeLine(int uid, F edit)
{
    change([&](InvoiceFormState &s) {
        for (LineDraft &line : s.lines) {
            if (line.uid == uid)
                edit(s, line);
        }
    });
}

template<typename F>
void InvoiceFormCubit::changePart(int key, F edit)
{
    change([&](InvoiceFormState &s) {
        for (PartDraft &part : s.extraParts) {
            if (part.key == key)
                edit(s, part);
        }
    });
}

template<typename F>
void InvoiceFormCubit::changeCharge(int key, F edit)
{
    change([&](InvoiceFormState &s) {
        for (ChargeDraft &charge : s.extras.charges) {
            if (charge.key == key)
                edit(charge);
        }
    });
}

// ---- header and payment fields ----

void InvoiceFormCubit::phoneChanged(QString text)
{
    change([&](InvoiceFormState &s) { s.phone = text; });
}

void InvoiceFormCubit::billingAddressChanged(QString text)
{
    change([&](InvoiceFormState &s) { s.billingAddress = text; });
}

void InvoiceFormCubit::shippingAddressChanged(QString text)
{
    change([&](InvoiceFormState &s) { s.shippingAddress = text; });
}

void InvoiceFormCubit::numberChanged(QString text)
{
    change([&](InvoiceFormState &s) { s.number = text; });
}

void InvoiceFormCubit::descriptionChanged(QString text)
{
    change([&](InvoiceFormState &s) { s.description = text; });
}

void InvoiceFormCubit::stateOfSupplyChanged(std::optional<QString> code)
{
    change([&](InvoiceFormState &s) { s.stateOfSupply = code; });
}

void InvoiceFormCubit::exchangeRateChanged(QString text)
{
    change([&](InvoiceFormState &s) { s.exchangeRate = text; });
}

void InvoiceFormCubit::pricesIncludeTaxChanged(bool on)
{
    // Only the flag changes: prices already on the lines keep their text, and priceFor reads the
    // new setting the next time it is called.
    change([&](InvoiceFormState &s) { s.pricesIncludeTax = on; });
}

void InvoiceFormCubit::roundOffToggled(bool on)
{
    change([&](InvoiceFormState &s) { s.roundOff = on; });
}

void InvoiceFormCubit::receivedChanged(QString text)
{
    change([&](InvoiceFormState &s) { s.received = text; });
}

void InvoiceFormCubit::receivedInFullToggled(bool on)
{
    // The typed amount in `received` is left alone, so it is still there when the switch goes off
    // again.
    change([&](InvoiceFormState &s) { s.receivedInFull = on; });
}

void InvoiceFormCubit::bankAccountChanged(std::optional<QString> id)
{
    change([&](InvoiceFormState &s) { s.bankAccountId = id; });
}

void InvoiceFormCubit::godownChanged(std::optional<QString> id)
{
    change([&](InvoiceFormState &s) { s.extras.godownId = id; });
}

void InvoiceFormCubit::billDiscountChanged(QString text)
{
    change([&](InvoiceFormState &s) { s.extras.billDiscount = text; });
}

void InvoiceFormCubit::billDiscountModeChanged(bool isPct)
{
    // The discount text stays and is merely read differently: "10" turns from an amount into 10
    // percent, or back.
    change([&](InvoiceFormState &s) { s.extras.billDiscountIsPct = isPct; });
}

void InvoiceFormCubit::tcsRateChanged(QString text)
{
    change([&](InvoiceFormState &s) { s.extras.tcsRate = text; });
}

void InvoiceFormCubit::tdsRateChanged(QString text)
{
    change([&](InvoiceFormState &s) { s.extras.tdsRate = text; });
}

void InvoiceFormCubit::loyaltyRedeemChanged(QString text)
{
    change([&](InvoiceFormState &s) { s.extras.loyaltyRedeem = text; });
}

void InvoiceFormCubit::partySelected(const Party &party)
{
    // Phone and addresses are overwritten even when the party has none, so nothing of a previously
    // chosen party remains in those boxes.
    change([&](InvoiceFormState &s) {
        s.partyId = party.id;
        s.partyName = party.name;
        s.phone = party.phone.value_or(QString());
        s.billingAddress = party.billingAddress.value_or(QString());
        s.shippingAddress = party.shippingAddress.value_or(QString());
        // A party without a state code leaves the present state of supply as it is.
        if (party.stateCode)
            s.stateOfSupply = party.stateCode;
        s.partyRev += 1;
        // The currency changes only when the party's code is among the loaded currencies;
        // otherwise the present currency and rate both stay.
        if (party.currencyCode) {
            for (const Currency &currency : s.currencies) {
                if (currency.code == *party.currencyCode) {
                    s.currencyCode = currency.code;
                    s.exchangeRate = numText(currency.rate);
                    break;
                }
            }
        }
    });
}

void InvoiceFormCubit::partyNameChanged(QString text)
{
    // The party stays linked only while the text equals its name exactly. With "Shop A" chosen,
    // typing "Shop AB" drops the id, but the phone and addresses remain on the form.
    change([&](InvoiceFormState &s) {
        const std::optional<Party> chosen = s.party();
        s.partyName = text;
        if (!chosen || chosen->name != text)
            s.partyId.reset();
    });
}

// Must run before addPartyFinished, which relies on the ids and the flag noted here to find the
// new party and to decide whether typed details win.
Party InvoiceFormCubit::addPartyStarted()
{
    const InvoiceFormState &s = state();
    m_partyIdsBeforeAdd.clear();
    for (const Party &party : s.parties)
        m_partyIdsBeforeAdd.insert(party.id);
    // Text of nothing but spaces counts as not given; other text is passed on untrimmed.
    const auto typed = [](const QString &text) {
        return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    // The boxes of a chosen party hold that party's details, not the new one's.
    m_addKeepsTyped = !s.partyId;
    Party draft;
    if (!m_addKeepsTyped)
        return draft;
    draft.name = s.partyName.trimmed();
    draft.phone = typed(s.phone);
    draft.billingAddress = typed(s.billingAddress);
    draft.shippingAddress = typed(s.shippingAddress);
    return draft;
}

// Finds the new party by comparing ids before and after, since the dialog hands over no id: with a
// and b known before and a, b and c fetched now, c is picked.
QCoro::Task<> InvoiceFormCubit::addPartyFinished()
{
    // Held in the coroutine frame for the whole call, as the code after the await still uses
    // members.
    auto self = selfAs<InvoiceFormCubit>();
    auto pending = request([this] { return m_repos.parties->list(); });
    ApiResult<QList<Party>> parties = co_await attempt(std::move(pending));
    // The cubit may have been closed during the wait. After a failed fetch the old list and the
    // form stay as they were.
    if (isClosed() || !parties)
        co_return;
    // The list is published before the party is selected, so that the new id can be found among
    // `parties`. The suggestion keys are built from the same list and have to be replaced along
    // with it.
    change([&](InvoiceFormState &s) {
        s.parties = parties.value();
        s.partyKeys = partySuggestionKeys(s.parties);
    });
    // If several unknown parties turn up, the last one in the list wins.
    std::optional<Party> added;
    for (const Party &party : parties.value()) {
        if (!m_partyIdsBeforeAdd.contains(party.id))
            added = party;
    }
    // Without a new id the refreshed list stays, but the choice on the form is not touched.
    if (!added)
        co_return;
    // What was typed on the form before the party was added stays; an empty box takes the party's.
    const InvoiceFormState &typed = state();
    // Writes the typed text into the local copy of the party, because partySelected fills the
    // boxes from there. This has to happen before that call: `typed` refers to the published
    // state, which the call replaces. Edits made during the fetch are included.
    const auto keep = [this](const QString &text, std::optional<QString> &from) {
        if (m_addKeepsTyped && !text.trimmed().isEmpty())
            from = text;
    };
    keep(typed.phone, added->phone);
    keep(typed.billingAddress, added->billingAddress);
    keep(typed.shippingAddress, added->shippingAddress);
    partySelected(*added);
}

void InvoiceFormCubit::dateChanged(QString date)
{
    // The due date follows the document date until someone sets it by hand. With 15 credit days, a
    // document dated the 5th falls due on the 20th; text that is not a date clears the due date.
    change([&](InvoiceFormState &s) {
        s.date = date;
        if (s.dueDateAuto && s.settings.dueDatesEnabled) {
            const QString due = plusDays(date, s.settings.defaultCreditDays);
            s.dueDate = due.isEmpty() ? std::nullopt : std::optional<QString>(due);
        }
    });
}

void InvoiceFormCubit::dueDateChanged(std::optional<QString> date)
{
    // Clearing the due date counts as setting it by hand too, so a later change of the document
    // date won't fill it again.
    change([&](InvoiceFormState &s) {
        s.dueDate = date;
        s.dueDateAuto = false;
    });
}

void InvoiceFormCubit::cashToggled(bool on)
{
    // For any kind other than "sale" the flag ends up false, whatever was asked for.
    change([&](InvoiceFormState &s) { s.isCash = on && s.kind.type == QLatin1String("sale"); });
}

void InvoiceFormCubit::currencyChanged(std::optional<QString> code)
{
    change([&](InvoiceFormState &s) {
        s.currencyCode = code;
        // Cleared first so that the former currency's rate can't stay beside the new code. A code
        // missing from the list leaves the rate empty.
        s.exchangeRate.clear();
        if (!code)
            return;
        for (const Currency &currency : s.currencies) {
            if (currency.code == *code) {
                s.exchangeRate = numText(currency.rate);
                break;
            }
        }
    });
}

void InvoiceFormCubit::paymentModeChanged(QString mode)
{
    change([&](InvoiceFormState &s) {
        s.paymentMode = mode;
        // The account is worked out again from the new mode, the current choice and the known
        // accounts, so mode and account change in one publish.
        s.bankAccountId = bankAccountForMode(mode, s.bankAccountId, s.bankAccounts);
    });
}

// ---- lines ----

const Item *InvoiceFormCubit::itemById(const std::optional<QString> &id) const
{
    if (!id)
        return nullptr;
    for (const Item &item : state().items) {
        if (item.id == *id)
            return &item;
    }
    return nullptr;
}

// Derives the discount amount from the percentage: 12.5 on a gross of 200 gives 25. An unreadable
// or empty percentage gives an empty amount. A discount entered as an amount is returned
// untouched, so call this after setting the price, quantity or percentage it depends on.
LineDraft InvoiceFormCubit::withDiscountFromPct(LineDraft line) const
{
    if (line.discountByAmount)
        return line;
    const std::optional<double> pct = parseNum(line.discountPct);
    const QString amount = pct ? numText(roundMoney(line.gross() * *pct / 100)) : QString();
    // The revision rises only when the text really changes, so repeating the calculation with the
    // same inputs has no effect.
    if (amount != line.discountAmount) {
        line.discountAmount = amount;
        line.amountRev += 1;
    }
    return line;
}

void InvoiceFormCubit::addLine()
{
    auto s = state();
    s.error.reset();
    s.issue.reset();
    // Only the first row is checked, and only its name; blank rows further down don't prevent
    // another one.
    if (s.lines.isEmpty() || !s.lines.first().name.trimmed().isEmpty()) {
        s.lines.append(blank());
        emit(std::move(s));
        return;
    }
    const QString message = QStringLiteral("Enter the item details in row 1 before adding another row.");
    s.submitStatus = SubmitStatus::failure;
    s.result = InvoiceFormResult::none;
    s.error = message;
    // The issue key carries the row's `uid`, not its position: a first row with uid 4 gives
    // "row:4".
    s.issue = FormIssue {QStringLiteral("row:") + QString::number(s.lines.first().uid), message};
    emit(std::move(s));
}

void InvoiceFormCubit::removeLine(int uid)
{
    change([&](InvoiceFormState &s) {
        s.lines.removeIf([uid](const LineDraft &line) { return line.uid == uid; });
        // Removing the last remaining line puts a blank one with a fresh `uid` in its place, so
        // the list does not become empty.
        if (s.lines.isEmpty())
            s.lines.append(blank());
    });
}

// Inserts the copy right below its source and returns the new `uid`; an unknown or blank line
// gives nothing and publishes nothing.
std::optional<int> InvoiceFormCubit::duplicateLine(int uid)
{
    const QList<LineDraft> &lines = state().lines;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].uid != uid)
            continue;
        if (lines[i].isBlank())
            return std::nullopt;
        LineDraft copy = lines[i];
        copy.uid = nextKey();
        // A serial number stands for one single piece, so the copy can't carry the same ones. The
        // batch number is kept.
        copy.serialNos.clear();
        const int newUid = copy.uid;
        // The index found in the published state is still right here, because `s` starts as a copy
        // of that state. `lines` must not be used after this call.
        change([&](InvoiceFormState &s) { s.lines.insert(i + 1, copy); });
        return newUid;
    }
    return std::nullopt;
}

void InvoiceFormCubit::lineUnitChanged(int uid, std::optional<QString> unit)
{
    changeLine(uid, [&](InvoiceFormState &, LineDraft &line) { line.unit = unit; });
}

void InvoiceFormCubit::lineGstRateChanged(int uid, std::optional<double> rate)
{
    changeLine(uid, [&](InvoiceFormState &, LineDraft &line) { line.gstRate = rate; });
}

void InvoiceFormCubit::lineCessRateChanged(int uid, QString text)
{
    changeLine(uid, [&](InvoiceFormState &, LineDraft &line) {
        line.cessRate = parseNum(text);
        // Separates a wrong entry from a missing one, as both leave the rate without a value:
        // "abc" sets the flag, an empty box doesn't, and "12" gives 12 with the flag off.
        line.cessUnreadable = !line.cessRate && !text.trimmed().isEmpty();
    });
}

void InvoiceFormCubit::lineMrpChanged(int uid, QString text)
{
    changeLine(uid, [&](InvoiceFormState &, LineDraft &line) { line.mrp = text; });
}

void InvoiceFormCubit::lineExpiryChanged(int uid, std::optional<QString> date)
{
    changeLine(uid, [&](InvoiceFormState &, LineDraft &line) { line.expiryDate = date; });
}

void InvoiceFormCubit::lineBatchChanged(int uid, QString text)
{
    changeLine(uid, [&](InvoiceFormState &, LineDraft &line) { line.batchNo = text; });
}

void InvoiceFormCubit::lineSerialsChanged(int uid, QString text)
{
    changeLine(uid, [&](InvoiceFormState &, LineDraft &line) { line.serialNos = text; });
}

void InvoiceFormCubit::linePriceChanged(int uid, QString text)
{
    changeLine(uid, [&](InvoiceFormState &, LineDraft &line) {
        line.price = text;
        line = withDiscountFromPct(line);
    });
}

void InvoiceFormCubit::lineDiscountPctChanged(int uid, QString text)
{
    changeLine(uid, [&](InvoiceFormState &, LineDraft &line) {
        line.discountPct = text;
        // Puts the percentage back in charge. Without this, withDiscountFromPct would return early
        // and the old amount would stay.
        line.discountByAmount = false;
        line = withDiscountFromPct(line);
    });
}

void InvoiceFormCubit::lineDiscountAmountChanged(int uid, QString text)
{
    changeLine(uid, [&](InvoiceFormState &, LineDraft &line) {
        line.discountAmount = text;
        line.discountByAmount = true;
        const std::optional<double> amount = parseNum(text);
        const double gross = line.gross();
        // The reverse calculation: 25 on a gross of 200 gives 12.5. A gross of zero leaves the
        // percentage empty instead of dividing by zero.
        line.discountPct = !amount || gross == 0 ? QString() : numText(roundMoney(*amount / gross * 100));
        line.pctRev += 1;
    });
}

void InvoiceFormCubit::lineQtyChanged(int uid, QString text)
{
    changeLine(uid, [&](InvoiceFormState &, LineDraft &line) {
        // The price follows the quantity only while it still equals what priceFor gave for the old
        // quantity. With a sale price of 100 and a wholesale price of 90 from 10 pieces, going
        // from 5 to 10 turns "100" into "90", while a typed "95" stays. Empty or unreadable
        // quantities count as 1.
        if (const Item *item = itemById(line.itemId)) {
            const QString oldPrice = numText(priceFor(*item, parseNum(line.qty).value_or(1)));
            if (line.price == oldPrice) {
                const QString newPrice = numText(priceFor(*item, parseNum(text).value_or(1)));
                if (newPrice != line.price) {
                    line.price = newPrice;
                    line.priceRev += 1;
                }
            }
        }
        // Set only after the comparison above, which needs the old quantity, and before the
        // discount, which needs the new one.
        line.qty = text;
        line = withDiscountFromPct(line);
    });
}

void InvoiceFormCubit::lineNameChanged(int uid, QString text)
{
    changeLine(uid, [&](InvoiceFormState &, LineDraft &line) {
        line.name = text;
        // The link to the item holds only while the text matches its name exactly. Price, unit and
        // tax rates stay on the line after it is dropped.
        const Item *item = itemById(line.itemId);
        if (!item || item->name != text)
            line.itemId.reset();
    });
}

void InvoiceFormCubit::lineBatchPicked(int uid, const ItemBatch &batch)
{
    changeLine(uid, [&](InvoiceFormState &, LineDraft &line) {
        line.batchNo = batch.batchNo;
        line.expiryDate = batch.expiryDate;
        // A batch without an MRP keeps the one on the line, whereas batch number and expiry date
        // are always replaced.
        if (batch.mrp)
            line.mrp = numText(*batch.mrp);
        line.rowRev += 1;
    });
}

void InvoiceFormCubit::lineSerialsPicked(int uid, const QStringList &serials)
{
    changeLine(uid, [&](InvoiceFormState &, LineDraft &line) {
        line.serialNos = serials.join(QStringLiteral(", "));
        // The quantity becomes the number of serials, so three picked give "3"; an empty pick
        // leaves it as it was.
        if (!serials.isEmpty())
            line.qty = QString::number(serials.size());
        line.rowRev += 1;
        line = withDiscountFromPct(line);
    });
}

double InvoiceFormCubit::priceFor(const Item &item, double quantity) const
{
    const InvoiceFormState &s = state();
    const bool selling = !s.kind.isPurchase;
    double base = item.purchasePrice;
    if (selling) {
        // Wholesale needs the setting, a wholesale price on the item and enough pieces; an item
        // without a minimum qualifies from 1.
        const bool wholesale = s.settings.wholesalePriceEnabled && item.wholesalePrice
            && quantity >= item.wholesaleMinQty.value_or(1);
        base = wholesale ? *item.wholesalePrice : item.salePrice;
    }
    const bool itemIncludesTax = selling ? item.salePriceIncludesTax : item.purchasePriceIncludesTax;
    // When item and document agree on including tax, the price is returned as stored, without
    // rounding.
    if (itemIncludesTax == s.pricesIncludeTax)
        return base;
    // Converts between the two ways of pricing. At 18 percent the factor is 1.18: 100 without tax
    // becomes 118 on a tax-inclusive document, and 118 with tax becomes 100 on the other kind. An
    // item without a rate keeps its price.
    const double factor = 1 + item.gstRate.value_or(0) / 100;
    return s.pricesIncludeTax ? roundMoney(base * factor) : roundMoney(base / factor);
}

void InvoiceFormCubit::itemSelected(int uid, const Item &item)
{
    const InvoiceFormState &now = state();
    bool found = false;
    // Looked up beforehand so that an unknown `uid` publishes nothing and leaves a shown failure
    // in place.
    for (const LineDraft &line : now.lines)
        found = found || line.uid == uid;
    if (!found)
        return;
    change([&](InvoiceFormState &s) {
        for (qsizetype i = 0; i < s.lines.size(); ++i) {
            LineDraft &line = s.lines[i];
            if (line.uid != uid)
                continue;
            const std::optional<double> quantity = parseNum(line.qty);
            line.price = numText(priceFor(item, quantity.value_or(1)));
            // The former item's discount goes first; the new item's own is applied on selling
            // documents only, and a discount type other than "percent" or "amount" adds none.
            line.discountPct.clear();
            line.discountAmount.clear();
            line.discountByAmount = false;
            if (!s.kind.isPurchase && item.saleDiscount > 0) {
                if (item.saleDiscountType == QLatin1String("percent")) {
                    line.discountPct = numText(item.saleDiscount);
                } else if (item.saleDiscountType == QLatin1String("amount")) {
                    line.discountAmount = numText(item.saleDiscount);
                    // Marks the amount as the leading value, otherwise withDiscountFromPct below
                    // would blank it for want of a percentage.
                    line.discountByAmount = true;
                }
            }
            line.itemId = item.id;
            line.name = item.name;
            // Agrees with the price above, which was worked out for 1 when no quantity could be
            // read.
            if (line.qty.trimmed().isEmpty())
                line.qty = QStringLiteral("1");
            line.unit = item.unit;
            line.hsnCode = item.hsnCode;
            line.gstRate = s.gstEnabled ? item.gstRate : std::nullopt;
            line.cessRate = s.gstEnabled && s.settings.cessEnabled ? item.cessRate : std::nullopt;
            line.cessUnreadable = false;
            line.mrp = s.settings.mrpEnabled && item.mrp ? numText(*item.mrp) : QString();
            // Batch, expiry and serials described the item that was on the line before.
            line.batchNo.clear();
            line.expiryDate.reset();
            line.serialNos.clear();
            line.rowRev += 1;
            line = withDiscountFromPct(line);
            // Filling the last line adds a blank one, which leaves a free row for the next item.
            // Appending can move the list's storage, so `line` must not be used afterwards; the
            // loop ends right here.
            if (i == s.lines.size() - 1)
                s.lines.append(blank());
            break;
        }
    });
}

// Adds one piece of the item with this code and returns the line it went to: an existing line of
// that item first, then the first blank line, then a new one. An unknown code changes nothing.
std::optional<int> InvoiceFormCubit::addByCode(const QString &code)
{
    const std::optional<Item> item = itemByCode(state().items, code);
    if (!item)
        return std::nullopt;
    for (const LineDraft &line : state().lines) {
        // Lines with a batch or serials are passed over, since the added piece need not belong to
        // them.
        if (line.itemId == item->id && line.batchNo.isEmpty() && line.serialNos.isEmpty()) {
            // Copied because the next call replaces the state that `line` refers to; for the same
            // reason the loop is left by returning.
            const int uid = line.uid;
            // Going through lineQtyChanged lets the wholesale price and the discount follow: "2"
            // becomes "3", and an empty quantity becomes "1".
            lineQtyChanged(uid, numText(parseNum(line.qty).value_or(0) + 1));
            changeLine(uid, [](InvoiceFormState &, LineDraft &l) { l.rowRev += 1; });
            return uid;
        }
    }
    std::optional<int> target;
    for (const LineDraft &line : state().lines) {
        if (line.isBlank()) {
            target = line.uid;
            break;
        }
    }
    if (!target) {
        // Created outside the edit, as its `uid` is needed for itemSelected and for the result.
        const LineDraft added = blank();
        target = added.uid;
        change([&](InvoiceFormState &s) { s.lines.append(added); });
    }
    itemSelected(*target, *item);
    return target;
}

// A failed request gives an empty list, which the caller can't tell from an item without batches.
// `itemId` is taken by value so that it lives in the coroutine frame while the request, which
// captures it by reference, is running.
QCoro::Task<QList<ItemBatch>> InvoiceFormCubit::batchesOf(QString itemId)
{
    auto self = selfAs<InvoiceFormCubit>();
    std::optional<QString> godown;
    // Narrows the batches to one godown only when the form shows that choice; with none chosen,
    // "main" is asked for.
    if (state().showGodown())
        godown = state().extras.godownId.value_or(QStringLiteral("main"));
    auto pending = request([this, &itemId, &godown] { return m_repos.items->batches(itemId, godown); });
    ApiResult<QList<ItemBatch>> batches = co_await attempt(std::move(pending));
    co_return batches ? batches.value() : QList<ItemBatch>();
}

// Unlike batchesOf, this doesn't narrow by godown. Failure again gives an empty list.
QCoro::Task<QStringList> InvoiceFormCubit::serialsOf(QString itemId)
{
    auto self = selfAs<InvoiceFormCubit>();
    auto pending = request([this, &itemId] { return m_repos.items->serials(itemId); });
    ApiResult<QStringList> serials = co_await attempt(std::move(pending));
    co_return serials ? serials.value() : QStringList();
}

// ---- charges and payment parts ----

void InvoiceFormCubit::addCharge()
{
    const int key = nextKey();
    change([&](InvoiceFormState &s) {
        // Proposes the first configured name not yet on the document: with "Freight" and "Packing"
        // configured and "Freight" used, the new charge is called "Packing". Once all are used,
        // the name stays empty.
        QString name;
        for (const QString &candidate : s.settings.chargeNames) {
            bool used = false;
            for (const ChargeDraft &charge : s.extras.charges)
                used = used || charge.name == candidate;
            if (!used) {
                name = candidate;
                break;
            }
        }
        s.extras.charges.append(ChargeDraft {key, name, QString()});
    });
}

void InvoiceFormCubit::chargeNameChanged(int key, QString text)
{
    changeCharge(key, [&](ChargeDraft &charge) { charge.name = text; });
}

void InvoiceFormCubit::chargeAmountChanged(int key, QString text)
{
    changeCharge(key, [&](ChargeDraft &charge) { charge.amount = text; });
}

void InvoiceFormCubit::removeCharge(int key)
{
    change([&](InvoiceFormState &s) {
        s.extras.charges.removeIf([key](const ChargeDraft &charge) { return charge.key == key; });
    });
}

void InvoiceFormCubit::addPart()
{
    const int key = nextKey();
    change([&](InvoiceFormState &s) {
        // The new part is built from the main payment mode, the parts already there and the bank
        // accounts, all read from the copy being edited.
        s.extraParts.append(split_parts::newPart(key, s.paymentMode, s.extraParts, s.bankAccounts));
    });
}

void InvoiceFormCubit::partAmountChanged(int key, QString text)
{
    changePart(key, [&](InvoiceFormState &, PartDraft &part) { part.amount = text; });
}

void InvoiceFormCubit::partBankAccountChanged(int key, std::optional<QString> id)
{
    changePart(key, [&](InvoiceFormState &, PartDraft &part) { part.bankAccountId = id; });
}

void InvoiceFormCubit::partModeChanged(int key, QString mode)
{
    changePart(key, [&](InvoiceFormState &s, PartDraft &part) {
        // The whole part is replaced, not just its mode, and the bank accounts are passed in for
        // that step.
        part = split_parts::withMode(part, mode, s.bankAccounts);
    });
}

void InvoiceFormCubit::removePart(int key)
{
    change([&](InvoiceFormState &s) {
        s.extraParts.removeIf([key](const PartDraft &part) { return part.key == key; });
    });
}

} // namespace orvane
