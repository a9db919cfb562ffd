/*
 * Builds PageSpecs one at a time and moves each into the PageRegistry once the next one begins or
 * flush() runs. Pending holds the one spec still being filled in: page(), top() and shell() start
 * it, and the with() helpers set its access and sidebar through the returned reference. link() and
 * leaf() make the sidebar entries, numbered from their section's base. A flush() has to come last,
 * since nothing else registers the final spec.
 */
#include "main/startup/pending_pages.h"

#include "data/models/firm_settings.h"
#include "data/models/invoice_kind.h"
#include "shell/page_keys.h"
#include "shell/page_registry.h"

namespace orvane {

namespace {

// Sidebar sections: title, icon and where the section starts in the order.
struct Section
{
    const char *title;
    const char *icon;
    int order;
};

constexpr Section kSale {"Sale", "receipt", 400};
constexpr Section kPurchase {"Purchase & Expense", "cart", 500};
constexpr Section kUtilities {"Utilities", "wrench", 1000};

// The section itself as a link.
SidebarEntry link(const Section &s)
{
    return {QString::fromUtf8(s.title), QString::fromLatin1(s.icon), QString(), s.order};
}

// Leaf `position` (from 1) of section `s`.
SidebarEntry leaf(const Section &s, int position, const char *title,
                  std::function<bool(const FirmSettings &)> shownWhen = {})
{
    // The order is the section's base plus the position: leaf 3 of kSale gets 403, after the
    // section's own 400 and before kPurchase at 500, so positions in kSale must stay below 100.
    return {QString::fromUtf8(s.title),
            QString::fromLatin1(s.icon),
            QString::fromUtf8(title),
            s.order + position,
            QString(),
            std::move(shownWhen)};
}

class Pending
{
public:
    explicit Pending(PageRegistry &pages)
        : m_pages(pages)
    { }

    PageSpec &page(const QString &pattern, const QString &title, bool inShell, PageKey key = {})
    {
        flush();
        m_spec = PageSpec {};
        m_spec->pattern = pattern;
        m_spec->title = title;
        m_spec->inShell = inShell;
        m_spec->key = std::move(key);
        // The reference points into m_spec, so it must not be used after the next page() or
        // flush().
        return *m_spec;
    }
    PageSpec &top(const char *pattern, const char *title, PageKey key = {})
    {
        return page(QString::fromLatin1(pattern), QString::fromUtf8(title), false, std::move(key));
    }
    PageSpec &shell(const char *pattern, const char *title, PageKey key = {})
    {
        return page(QString::fromLatin1(pattern), QString::fromUtf8(title), true, std::move(key));
    }

    void flush()
    {
        if (m_spec)
            m_pages.add(std::move(*m_spec));
        m_spec.reset();
    }

private:
    PageRegistry &m_pages;
    std::optional<PageSpec> m_spec;
};

// Leaving out the sidebar clears one set earlier, since the empty default is assigned.
PageSpec &with(PageSpec &spec, RouteAccess access, QList<SidebarEntry> sidebar = {})
{
    spec.access = access;
    spec.sidebar = std::move(sidebar);
    return spec;
}

PageSpec &with(PageSpec &spec, QList<SidebarEntry> sidebar)
{
    spec.sidebar = std::move(sidebar);
    return spec;
}

constexpr RouteAccess kNoSalesman = RouteAccess::notSalesman;
constexpr RouteAccess kAdmins = RouteAccess::admins;

} // namespace

void registerPendingPages(PageRegistry &pages)
{
    Pending p(pages);

    // Full-screen editors.


    p.flush();
}

} // namespace orvane
