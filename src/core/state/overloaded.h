#pragma once

namespace orvane {

// One visitor of a holder's event variant from one lambda per event:
//     std::visit(Overloaded {[this](const Requested &) { ... }, [this](const Deleted &e) { ... }}, event);
template<class... F>
struct Overloaded : F...
{
    using F::operator()...;
};
template<class... F>
Overloaded(F...) -> Overloaded<F...>;

} // namespace orvane
