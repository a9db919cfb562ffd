#pragma once

#include "core/state/holder_base.h"

#include <QObject>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace orvane {

// The one tie between a view and its holder: every published state is rendered by the view, and a holder
// the view made is closed when the view goes, so an answer that arrives later publishes nothing.
//
// Declare it as a member of the view, `BoundHolder<PartyListCubit> m_cubit;`, made in the constructor's
// initialiser list from `std::make_shared<PartyListCubit>(...)`. Once the widgets are built, the view calls
// `m_cubit.bind(this, &PartyListScreen::render)` and renders the current state; `render` takes the holder's
// state (`void render(const PartyListState &)`) or nothing. The holder is closed when the view's members
// are destroyed, before its child widgets go.
//
// A view over a holder that outlives it (the session, the lock, the sync queue) passes `Tie::borrowed`:
// it renders the holder but leaves it open.
template<typename H>
class BoundHolder
{
public:
    enum class Tie { owned, borrowed };

    explicit BoundHolder(std::shared_ptr<H> holder, Tie tie = Tie::owned)
        : m_holder(std::move(holder))
        , m_tie(tie)
    { }
    ~BoundHolder()
    {
        if (m_holder && m_tie == Tie::owned)
            m_holder->close();
    }
    BoundHolder(const BoundHolder &) = delete;
    BoundHolder &operator=(const BoundHolder &) = delete;

    // Renders every state the holder publishes from now on, while `view` exists.
    template<typename V, typename Render>
    void bind(V *view, Render render) const
    {
        H *h = m_holder.get();
        if (!h)
            return;
        QObject::connect(h, &HolderBase::changed, view, [h, view, render] {
            if constexpr (std::is_invocable_v<Render, V *, decltype(h->state())>)
                std::invoke(render, view, h->state());
            else
                std::invoke(render, view);
        });
    }

    explicit operator bool() const { return m_holder != nullptr; }
    H *operator->() const { return m_holder.get(); }
    H &operator*() const { return *m_holder; }
    H *get() const { return m_holder.get(); }
    // For what must share the holder: a list view, a dialog, a test.
    const std::shared_ptr<H> &shared() const { return m_holder; }

private:
    std::shared_ptr<H> m_holder;
    Tie m_tie;
};

} // namespace orvane
