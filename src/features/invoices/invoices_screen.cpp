/*
 * Shows one kind's documents as a table or a narrow list, with a totals card, and carries out what
 * the user picks on a row. Period, search, refresh and delete go as events to InvoicesBloc, and
 * each state it produces comes back through render(). Row buttons, menus and document shortcuts
 * all end in choose(), which opens a route through go(), asks before deleting, or hands the action
 * to the neighbour callback. The constructor must complete the setup before setUp() takes it, and
 * binds to the bloc before asking for the first load.
 */
#include "features/invoices/invoices_screen.h"

#include "core/keyboard/app_command.h"
#include "core/keyboard/focus_markers.h"
#include "core/keyboard/keyboard_scope.h"
#include "core/routing/location.h"
#include "features/invoices/invoice_list_rules.h"
#include "features/invoices/invoices_model.h"
#include "shared/app_icons.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/export_menu.h"
#include "shared/format.h"
#include "shared/notices.h"
#include "shared/paged_data_table.h"
#include "shared/tap_row.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// A date that displayDate throws on is shown as stored, so one unreadable record does not stop the
// rest of the list from being drawn.
QString shownDate(const QString &iso)
{
    try {
        return displayDate(iso);
    } catch (...) {
        return iso;
    }
}

} // namespace

// The bloc is built from m_services and m_kind, so both must stay declared before m_bloc in the
// class. The parameters have been moved from by then, which is why the body reads the members.
// `invoices` must not be null, as it is dereferenced here.
InvoicesScreen::InvoicesScreen(InvoiceKind kind, Services services, QWidget *parent)
    : RecordListScreen(parent)
    , m_kind(std::move(kind))
    , m_services(std::move(services))
    , m_bloc(std::make_shared<InvoicesBloc>(*m_services.invoices, m_services.bus, m_kind.type))
{
    setObjectName(u"invoicesScreen"_s);
    // The callbacks below keep this raw pointer and rely on the screen's holder to keep the bloc
    // alive.
    InvoicesBloc *bloc = m_bloc.get();
    QPointer<InvoicesScreen> self(this);
    Setup setup;
    setup.title = m_kind.listTitle;
    setup.addText = u"Add "_s + m_kind.label;
    setup.emptyIcon = u"receipt_long"_s;
    setup.emptyText = u"Nothing was billed in this period."_s;
    setup.sortColumn = InvoicesModel::date;
    setup.stretchColumn = InvoicesModel::party;
    setup.actionsFitHeading = true;
    setup.range = bloc->state().range;
    setup.periodChanged = [bloc](const PeriodRange &range) {
        bloc->add(InvoicesPeriodChanged {range});
    };
    setup.searchChanged = [bloc](const QString &text) {
        bloc->add(InvoicesSearchChanged {text});
    };
    // Yields an empty table if the screen has been destroyed by the time the export asks for its
    // rows.
    setup.exportRows = [self] {
        return self ? self->exportData() : TableExport {};
    };
    setup.dialogs = m_services.dialogs;
    setup.firmName = m_services.firmName;
    // Reloading, the refresh key and the first load at the end of the constructor all send this
    // same event.
    reloadWith(setup, m_bloc.shared(), InvoicesRequested {});
    // The commands that act on a document do nothing when the table has no current row. Both edit
    // commands have the same effect.
    setup.handlers = {
        {AppCommand::newRecord,
         [this] {
             go(m_kind.route + u"/new"_s);
         }},
        {AppCommand::refresh,
         [bloc] {
             bloc->add(InvoicesRequested {});
         }},
        {AppCommand::edit,
         [this] {
             if (auto doc = currentDocument())
                 choose(*doc, InvoiceAction::edit);
         }},
        {AppCommand::editSelected,
         [this] {
             if (auto doc = currentDocument())
                 choose(*doc, InvoiceAction::edit);
         }},
        {AppCommand::print,
         [this] {
             if (auto doc = currentDocument())
                 choose(*doc, InvoiceAction::preview);
         }},
        {AppCommand::delete_,
         [this] {
             if (auto doc = currentDocument())
                 choose(*doc, InvoiceAction::remove);
         }},
    };
    // The payment key links payments to the chosen document, where its menu offers that.
    if (invoice_list::linksPayments(m_kind)) {
        // Searches the row's own menu rather than testing the document again, so the key and the
        // menu cannot disagree. Only the linkPayments entry matters here, so the e-invoice flag is
        // passed as false without reading the setting.
        setup.handlers.insert(AppCommand::payment, [this] {
            auto doc = currentDocument();
            if (!doc)
                return;
            for (const InvoiceMenuEntry &entry : invoice_list::menuOf(m_kind, *doc, false)) {
                if (entry.action == InvoiceAction::linkPayments)
                    return choose(*doc, entry.action);
            }
            // Reached only when there is a current document but its menu has no linkPayments
            // entry.
            showError(this, u"Payments link to a document with a party and no foreign currency"_s);
        });
    }
    // The setup is moved away here, so every handler, including the optional payment one, has to
    // be in it by now.
    setUp(std::move(setup));

    // Binding comes first so that the states caused by the request reach render(). The current
    // state is drawn by hand in between, which gives the screen its content before the load has
    // answered.
    m_bloc.bind(this, &InvoicesScreen::render);
    render(bloc->state());
    bloc->add(InvoicesRequested {});
}

InvoicesScreen::~InvoicesScreen() = default;

// Without a navigation callback the request is silently ignored.
void InvoicesScreen::go(const QString &location)
{
    if (m_services.go)
        m_services.go(location);
}

// Whether documents are held and whether any of them match the search are passed on separately.
// With ten documents and a search that finds none, showBody gets true and then false, and the
// export menu stays visible because it depends on the held documents.
void InvoicesScreen::render(const InvoicesState &s)
{
    showRange(s.range);
    noteError(s.errorRev, s.error, !s.invoices.isEmpty());
    exportMenu()->setVisible(!s.invoices.isEmpty());
    renderSummary(s);
    showBody(s.status, s.error, !s.invoices.isEmpty(), !s.visible().isEmpty());
}

// Kinds that can be converted split their total into converted and open, the others into paid and
// balance. Converted is whatever is not open: a total of 1000 with 300 open shows 700. The figures
// cover all held documents, so typing a search does not change them.
void InvoicesScreen::renderSummary(const InvoicesState &s)
{
    QString title;
    AmountSummaryCard::Lines lines;
    if (invoice_list::convertible(m_kind)) {
        title = u"Total "_s + m_kind.listTitle;
        lines = {{u"Converted"_s, money(s.total() - s.openTotal())}, {u"Open"_s, money(s.openTotal())}};
    } else {
        title = u"Total "_s + m_kind.label + u" Amount"_s;
        lines = {{m_kind.paidLabel, money(s.received())}, {m_kind.balanceLabel, money(s.balance())}};
    }
    showSummary(title, money(s.total()), lines);
}

void InvoicesScreen::addRecord()
{
    go(m_kind.route + u"/new"_s);
}

RecordTableModel<InvoiceSummary> *InvoicesScreen::makeModel(QWidget *parent)
{
    return new InvoicesModel(m_kind, parent);
}

QList<InvoiceSummary> InvoicesScreen::visibleRecords() const
{
    return m_bloc->state().visible();
}

// Activating a table row opens the editor, whereas tapping a row of the narrow list opens the
// preview.
void InvoicesScreen::activate(const InvoiceSummary &doc)
{
    choose(doc, InvoiceAction::edit);
}

// Builds the rows from the documents visible now; a later state needs a new list. The widget is
// returned without a parent, so the caller has to take it over. Each row's callbacks hold their
// own copy of the document and keep acting on the one that was drawn.
QWidget *InvoicesScreen::narrowList()
{
    const QList<InvoiceSummary> docs = m_bloc->state().visible();
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    const bool convertible = invoice_list::convertible(m_kind);
    for (const InvoiceSummary &doc : docs) {
        // A divider goes before each row except the first, so three documents give five layout
        // items.
        if (rows->count() > 0) {
            auto *divider = new QFrame(list);
            divider->setFrameShape(QFrame::HLine);
            rows->addWidget(divider);
        }
        auto *row = new TapRow([this, doc] { choose(doc, InvoiceAction::preview); }, list);
        row->setObjectName(u"invoiceRow"_s);
        // Carries the full party name, since the label below may be cut short.
        row->setAccessibleName(doc.partyName + u" "_s + doc.number);
        markListRow(row);
        auto *line = new QHBoxLayout(row);
        auto *texts = new QVBoxLayout;
        auto *name = new QLabel(row);
        // Cut to 260 pixels with an ellipsis, so a long name does not push the amounts out of the
        // row.
        name->setText(name->fontMetrics().elidedText(doc.partyName, Qt::ElideRight, 260));
        texts->addWidget(name);
        QString sub;
        // A document without a number starts its subtitle with the date, leaving out both the sign
        // and the separator.
        if (!doc.number.isEmpty())
            sub = u"#"_s + doc.number + u" · "_s;
        sub += shownDate(doc.invoiceDate) + u" · "_s + doc.paymentLabel;
        auto *subtitle = new QLabel(sub, row);
        AppText::setRole(subtitle, AppText::Role::muted);
        texts->addWidget(subtitle);
        line->addLayout(texts, 1);
        auto *trailing = new QVBoxLayout;
        auto *amount = new QLabel(money(doc.total), row);
        AppText::setRole(amount, AppText::Role::bold);
        amount->setAlignment(Qt::AlignRight);
        trailing->addWidget(amount);
        QLabel *second = nullptr;
        // Convertible kinds show their status here, marked as a warning while open. The others
        // show the balance, which is marked negative only above zero, so a settled document keeps
        // the plain look.
        if (convertible) {
            second = new QLabel(InvoicesModel::statusText(doc), row);
            AppText::setRole(second,
                             invoice_list::isOpen(doc) ? AppText::Role::warning : AppText::Role::positive);
        } else {
            second = new QLabel(u"Bal "_s + money(doc.balance), row);
            if (doc.balance > 0)
                AppText::setRole(second, AppText::Role::negative);
        }
        second->setAlignment(Qt::AlignRight);
        trailing->addWidget(second);
        line->addLayout(trailing);
        auto *more = new QToolButton(row);
        more->setIcon(AppIcons::named(u"more_vert"_s));
        more->setToolTip(u"More"_s);
        more->setAccessibleName(u"More"_s);
        more->setPopupMode(QToolButton::InstantPopup);
        // The button is the menu's parent, so the menu goes when the row does.
        more->setMenu(menuFor(doc, more));
        line->addWidget(more);
        rows->addWidget(row);
    }
    return list;
}

QWidget *InvoicesScreen::actionsCell(int record, QWidget *parent)
{
    // Copied, because the click handlers run later, when this index may stand for another
    // document.
    const InvoiceSummary doc = recordAt(record);
    auto *cell = new QWidget(parent);
    cell->setObjectName(u"actions-"_s + doc.id);
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // This test also guards convertButton, which expects at least one target.
    if (invoice_list::isOpen(doc) && !m_kind.convertTargets().isEmpty())
        row->addWidget(convertButton(doc, cell));
    auto *preview = new QToolButton(cell);
    preview->setIcon(AppIcons::printer());
    preview->setToolTip(u"Preview / Print"_s);
    preview->setAccessibleName(u"Preview / Print"_s);
    preview->setAutoRaise(true);
    preview->setIconSize(QSize(18, 18));
    connect(preview, &QToolButton::clicked, this, [this, doc] { choose(doc, InvoiceAction::preview); });
    row->addWidget(preview);
    row->addWidget(moreButton(menuFor(doc, cell), cell));
    row->addStretch();
    return cell;
}

// With one target the button converts on click and names the kind; with several it opens a menu
// with one entry per target. The lambdas copy the type text, so they do not depend on the target
// pointers after this call.
QWidget *InvoicesScreen::convertButton(const InvoiceSummary &doc, QWidget *parent)
{
    const QList<const InvoiceKind *> targets = m_kind.convertTargets();
    auto *button = new QToolButton(parent);
    button->setObjectName(u"convert"_s);
    if (targets.size() == 1) {
        const QString type = targets.first()->type;
        button->setText(u"Convert to "_s + targets.first()->label);
        connect(button, &QToolButton::clicked, this,
                [this, doc, type] { choose(doc, InvoiceAction::convert, type); });
    } else {
        button->setText(u"Convert"_s);
        button->setToolTip(u"Convert"_s);
        button->setPopupMode(QToolButton::InstantPopup);
        // The arrow after the text, in the button's own space (the style's indicator overlapped the text).
        button->setIcon(AppIcons::named(u"expand_more"_s));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Text beside the icon would put the icon first; the right-to-left direction swaps the
        // two.
        button->setLayoutDirection(Qt::RightToLeft);
        AppSurface::set(button, AppSurface::Kind::bareMenuButtonTight);
        auto *menu = new QMenu(button);
        for (const InvoiceKind *target : targets) {
            const QString type = target->type;
            menu->addAction(u"Convert to "_s + target->label, this,
                            [this, doc, type] { choose(doc, InvoiceAction::convert, type); });
        }
        button->setMenu(menu);
    }
    // Set last, as the text differs between the two branches.
    button->setAccessibleName(button->text());
    return button;
}

QMenu *InvoicesScreen::menuFor(const InvoiceSummary &doc, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // Built when shown, so that the firm's e-invoice setting is read then.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, doc] {
        // The menu object is reused each time it opens, so the earlier entries have to go first or
        // they would pile up.
        menu->clear();
        // A missing callback counts as e-invoicing being off.
        const bool einvoice = m_services.einvoiceEnabled && m_services.einvoiceEnabled();
        for (const InvoiceMenuEntry &entry : invoice_list::menuOf(m_kind, doc, einvoice)) {
            QAction *action = menu->addAction(entry.text);
            // The entry is copied because the list being looped over is gone by the time the
            // action is triggered.
            connect(action, &QAction::triggered, this,
                    [this, doc, entry] { choose(doc, entry.action, entry.target); });
        }
    });
    return menu;
}

// Exports only the documents that match the search, so its rows can add up to less than the totals
// card shows.
TableExport InvoicesScreen::exportData() const
{
    const InvoicesState &s = m_bloc->state();
    return invoice_list::exportOf(m_kind, s.range, s.visible());
}

std::optional<InvoiceSummary> InvoicesScreen::currentDocument() const
{
    return currentEntry();
}

// `target` is read only when converting; the other actions ignore it.
void InvoicesScreen::choose(const InvoiceSummary &doc, InvoiceAction action, const QString &target)
{
    switch (action) {
    case InvoiceAction::convert:
        // A target that names no kind is ignored; checking first keeps of() from being asked for
        // an unknown type. Converting document 42 to a sale invoice opens the new page of
        // /sale-invoices with `from` set to 42, which that page's factory reads as the source.
        if (InvoiceKind::maybeOf(target))
            go(Location::withQueryValue(InvoiceKind::of(target).route + u"/new"_s, u"from"_s, doc.id));
        return;
    case InvoiceAction::openConverted:
        // Does nothing for a document that has no converted successor.
        if (doc.convertedInvoiceId)
            go(invoice_list::convertedRoute(doc));
        return;
    case InvoiceAction::edit:
        // Builds the path that the edit page's pattern matches, such as /estimates/42/edit for
        // document 42.
        go(Location::withSegments(m_kind.route, {doc.id, u"edit"_s}));
        return;
    case InvoiceAction::preview:
        go(Location::withSegments(m_kind.route, {doc.id, u"preview"_s}));
        return;
    case InvoiceAction::linkPayments:
    case InvoiceAction::send:
    case InvoiceAction::einvoice:
    case InvoiceAction::paymentLink:
        if (m_services.neighbour)
            m_services.neighbour(this, action, doc);
        else
            showError(this, u"This feature is not available yet"_s);
        return;
    case InvoiceAction::remove:
        askDelete(doc);
        return;
    }
}

void InvoicesScreen::askDelete(const InvoiceSummary &doc)
{
    // The answer may come after the screen and its bloc are gone, so the callback holds a weak
    // pointer and its own copy of the id; a late confirmation then does nothing.
    QPointer<InvoicesBloc> weakBloc(m_bloc.get());
    const QString id = doc.id;
    confirmDelete(this, invoice_list::deleteQuestion(m_kind, doc), invoice_list::deleteTitle(m_kind),
                  [weakBloc, id] {
                      if (weakBloc)
                          weakBloc->add(InvoiceDeleted {id});
                  });
}

} // namespace orvane

#include "moc_invoices_screen.cpp"
