/*
 * Checks that a view bound through BoundHolder renders what its cubit emits, and that the tie it
 * is given decides whether the cubit closes with the view. CountView binds in its constructor and
 * appends every count it renders to a list, which the tests compare after bumping a shared
 * CountCubit.
 */
#include "core/state/cubit.h"
#include "shared/bound_holder.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace orvane;

namespace {

struct CountState
{
    int count = 0;
    bool operator==(const CountState &) const = default;
};

class CountCubit : public Cubit<CountState>
{
public:
    CountCubit()
        : Cubit(CountState {})
    { }
    void bump() { emit(CountState {state().count + 1}); }
};

// A view as screens write one: the holder made in the initialiser list, bound once the widgets stand.
class CountView : public QWidget
{
public:
    explicit CountView(std::shared_ptr<CountCubit> cubit,
                       BoundHolder<CountCubit>::Tie tie = BoundHolder<CountCubit>::Tie::owned)
        : m_cubit(std::move(cubit), tie)
    {
        m_cubit.bind(this, &CountView::render);
    }
    void render(const CountState &state) { rendered.append(state.count); }

    QList<int> rendered;

private:
    BoundHolder<CountCubit> m_cubit;
};

TEST(BoundHolder, RendersEachStateAndClosesAHolderItMadeWhenTheViewGoes)
{
    // The test keeps its own shared_ptr, so the cubit can still be asked for its state after the
    // view is deleted.
    auto cubit = std::make_shared<CountCubit>();
    auto *view = new CountView(cubit);
    cubit->bump();
    cubit->bump();
    // The starting count 0 is absent: binding renders only later states, so two bumps give 1, then
    // 2.
    EXPECT_EQ(view->rendered, (QList<int> {1, 2}));

    delete view;
    EXPECT_TRUE(cubit->isClosed());
    cubit->bump();
    EXPECT_EQ(cubit->state().count, 2) << "a closed holder publishes nothing";
}

TEST(BoundHolder, LeavesABorrowedHolderOpenAndStopsRenderingIntoAGoneView)
{
    auto session = std::make_shared<CountCubit>();
    auto *first = new CountView(session, BoundHolder<CountCubit>::Tie::borrowed);
    delete first;
    EXPECT_FALSE(session->isClosed());

    CountView second(session, BoundHolder<CountCubit>::Tie::borrowed);
    session->bump();
    EXPECT_EQ(second.rendered, QList<int> {1}) << "the next view renders what the holder publishes";
}

} // namespace
