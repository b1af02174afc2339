/*
 * Checks toolkit::Collection as an ordered list of texts whose keys are unique without regard to
 * case. Of builds a list in which each text is its own key, and Items copies it out through the
 * iterators, so order and content are compared in one step. Two parameterised suites share
 * SameKey: one takes pairs that must collide, the other pairs that must stay apart.
 */
#include "toolkit/host/collection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/host/error.h"

namespace {

std::vector<std::string> Items(const toolkit::Collection& collection) {
    return {collection.begin(), collection.end()};
}

// Drops what Add returns, so a text whose key is already held would be missing without notice.
// Pass texts that differ by more than case.
toolkit::Collection Of(const std::vector<std::string>& texts) {
    toolkit::Collection collection;
    for (const auto& text : texts) collection.Add(text, text);
    return collection;
}

TEST(Collection, KeepsTheOrderOfAddingFromPositionOne) {
    const toolkit::Collection collection = Of({"C:\\b", "C:\\a", "D:\\c"});
    ASSERT_EQ(collection.Count(), 3);
    EXPECT_EQ(collection.Item(1), "C:\\b");
    EXPECT_EQ(collection.Item(2), "C:\\a");
    EXPECT_EQ(collection.Item(3), "D:\\c");
    EXPECT_EQ(Items(collection), (std::vector<std::string>{"C:\\b", "C:\\a", "D:\\c"}));
}

TEST(Collection, PositionsOutsideTheListAreErrors) {
    const toolkit::Collection collection = Of({"a"});
    // Positions run from 1 to Count(), so with one item 0 and 2 are the nearest misses. An empty
    // list has no valid position.
    EXPECT_THROW(collection.Item(0), toolkit::Error);
    EXPECT_THROW(collection.Item(2), toolkit::Error);
    EXPECT_THROW(toolkit::Collection().Item(1), toolkit::Error);
}

struct SameKey {
    std::string first;
    std::string second;
};

class CollectionSameKey : public testing::TestWithParam<SameKey> {};

TEST_P(CollectionSameKey, RefusesTheSecondAndKeepsTheFirstText) {
    toolkit::Collection collection;
    ASSERT_TRUE(collection.Add(GetParam().first, GetParam().first));
    EXPECT_TRUE(collection.Contains(GetParam().second));
    EXPECT_FALSE(collection.Add(GetParam().second, GetParam().second));
    // The refused text must not replace the spelling: after "C:\\Photos" and "c:\\PHOTOS" the list
    // still holds "C:\\Photos" alone.
    EXPECT_EQ(Items(collection), std::vector<std::string>{GetParam().first});
}

INSTANTIATE_TEST_SUITE_P(
    CaseVariants, CollectionSameKey,
    testing::Values(SameKey{"C:\\Photos", "C:\\Photos"}, SameKey{"C:\\Photos", "c:\\PHOTOS"},
                    SameKey{"D:\\ＡＢＣ", "d:\\ａｂｃ"},  // full-width Latin
                    SameKey{"C:\\Ärger", "c:\\ärger"}, SameKey{"C:\\ΣΟΦΙΑ", "c:\\σοφια"},
                    SameKey{"C:\\Ꮳ", "c:\\ꮳ"}));  // Cherokee folds to capitals

class CollectionOtherKey : public testing::TestWithParam<SameKey> {};

TEST_P(CollectionOtherKey, TakesBoth) {
    toolkit::Collection collection;
    EXPECT_TRUE(collection.Add(GetParam().first, GetParam().first));
    // Asked before the second Add, while only the first key is held. Later it would be true for
    // any pair.
    EXPECT_FALSE(collection.Contains(GetParam().second));
    EXPECT_TRUE(collection.Add(GetParam().second, GetParam().second));
    EXPECT_EQ(collection.Count(), 2);
}

INSTANTIATE_TEST_SUITE_P(NoCaseVariants, CollectionOtherKey,
                         testing::Values(SameKey{"C:\\a", "C:\\a\\"},
                                         SameKey{"C:\\A", "C:\\Ａ"},  // half- and full-width
                                         SameKey{"C:\\あ", "C:\\ア"}, SameKey{"C:\\e", "C:\\é"}));

TEST(Collection, RemovingByKeyClosesTheGap) {
    toolkit::Collection collection = Of({"a", "B", "c", "D", "e"});
    // "b" matches "B" and leaves a, c, D, e; "d" then leaves a, c, e. Position 2 passes from "B"
    // to "c".
    EXPECT_TRUE(collection.Remove("b"));
    EXPECT_TRUE(collection.Remove("d"));
    EXPECT_FALSE(collection.Remove("d"));
    EXPECT_FALSE(collection.Remove("x"));
    EXPECT_EQ(Items(collection), (std::vector<std::string>{"a", "c", "e"}));
    EXPECT_EQ(collection.Item(2), "c");
    // The key is free again and the text goes to the end.
    EXPECT_TRUE(collection.Add("b", "b"));
    EXPECT_EQ(Items(collection), (std::vector<std::string>{"a", "c", "e", "b"}));
}

TEST(Collection, TheKeyNeedNotBeTheText) {
    toolkit::Collection collection;
    EXPECT_TRUE(collection.Add("shown", "KEY"));
    EXPECT_TRUE(collection.Contains("key"));
    EXPECT_FALSE(collection.Contains("shown"));
    EXPECT_TRUE(collection.Remove("Key"));
    EXPECT_EQ(collection.Count(), 0);
}

TEST(Collection, ClearEmptiesListAndKeys) {
    toolkit::Collection collection = Of({"a", "b"});
    collection.Clear();
    EXPECT_EQ(collection.Count(), 0);
    EXPECT_FALSE(collection.Contains("a"));
    // "A" would collide with the old key "a", so this succeeds only if Clear dropped the keys
    // along with the texts.
    EXPECT_TRUE(collection.Add("A", "A"));
}

}  // namespace
