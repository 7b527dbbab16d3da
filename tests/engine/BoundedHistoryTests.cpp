/*
 * Checks a history of fixed capacity that drops its oldest entry when a new one no longer fits and
 * returns it from the push. The tests read it back by index, snapshot and visitor, which must
 * agree on oldest-first order.
 */
#include "engine/base/BoundedHistory.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace
{

std::vector<int> Entries(const engine::BoundedHistory<int>& history)
{
    std::vector<int> entries;
    for (std::size_t i = 0; i < history.Size(); ++i)
        entries.push_back(history[i]);
    return entries;
}

TEST(BoundedHistory, KeepsTheMostRecentEntriesOldestFirstAndHandsBackEachDroppedOne)
{
    engine::BoundedHistory<int> history(3);
    std::vector<int> dropped;
    for (int i = 1; i <= 8; ++i)
    {
        // The optional stays empty for the first three pushes; push 4 returns 1 and push 8 returns
        // 5.
        if (const std::optional<int> oldest = history.Push(i))
            dropped.push_back(*oldest);
        SCOPED_TRACE(i);
        EXPECT_EQ(history.Size(), static_cast<std::size_t>(std::min(i, 3)));
    }

    EXPECT_EQ(dropped, (std::vector<int>{1, 2, 3, 4, 5})) << "one oldest entry goes per entry past the capacity";
    EXPECT_EQ(Entries(history), (std::vector<int>{6, 7, 8}));
    EXPECT_EQ(history.Snapshot(), (std::vector<int>{6, 7, 8}));
    std::vector<int> visited;
    history.ForEach([&visited](int entry) { visited.push_back(entry); });
    EXPECT_EQ(visited, (std::vector<int>{6, 7, 8}));
}

TEST(BoundedHistory, StartsOverInOrderAfterAClearAndKeepsAtLeastOneEntry)
{
    engine::BoundedHistory<int> history(2);
    // Five pushes into a capacity of two have already dropped three entries, so Clear is tested on
    // a used history.
    for (int i = 0; i < 5; ++i)
        (void)history.Push(i);
    history.Clear();
    EXPECT_TRUE(history.Empty());
    (void)history.Push(10);
    (void)history.Push(11);
    (void)history.Push(12);
    EXPECT_EQ(history.Snapshot(), (std::vector<int>{11, 12}));

    // A capacity of 0 is raised to 1, so the second push has an entry to hand back.
    engine::BoundedHistory<int> none(0);
    EXPECT_EQ(none.Capacity(), 1u);
    (void)none.Push(1);
    EXPECT_EQ(none.Push(2), 1);
    EXPECT_EQ(none.Snapshot(), (std::vector<int>{2}));
}

TEST(BoundedHistory, HoldsEntriesThatCanOnlyBeMoved)
{
    engine::BoundedHistory<std::unique_ptr<int>> history(1);
    (void)history.Push(std::make_unique<int>(1));
    // A unique_ptr cannot be copied, so this builds only if entries are moved in and out.
    const std::optional<std::unique_ptr<int>> dropped = history.Push(std::make_unique<int>(2));
    ASSERT_TRUE(dropped.has_value());
    EXPECT_EQ(**dropped, 1);
    EXPECT_EQ(*history[0], 2);
}

} // namespace
