#include "core/state/cubit.h"
#include "shell/firm_holders.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

class Counter : public Cubit<int>
{
public:
    Counter()
        : Cubit<int>(0)
    { }
};

TEST(FirmHolders, ShareOneHolderPerKindUntilClosedThenMakeAFreshOne)
{
    FirmHolders holders;
    int made = 0;
    const std::function<std::shared_ptr<Counter>()> make = [&] {
        ++made;
        return std::make_shared<Counter>();
    };
    const std::shared_ptr<Counter> first = holders.get<Counter>(make);
    EXPECT_EQ(holders.get<Counter>(make), first);
    EXPECT_EQ(made, 1);

    // A holder closed by its own doing is made again on the next ask.
    first->close();
    const std::shared_ptr<Counter> second = holders.get<Counter>(make);
    EXPECT_NE(second, first);
    EXPECT_EQ(made, 2);

    // Closing the set (the firm's shell going) closes what pages still hold.
    holders.close();
    EXPECT_TRUE(second->isClosed());
    EXPECT_NE(holders.get<Counter>(make), second);
    EXPECT_EQ(made, 3);
}

} // namespace
} // namespace orvane
