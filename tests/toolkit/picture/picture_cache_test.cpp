/*
 * Checks which pictures a cache with a byte bound still holds after a series of keeps and finds.
 * The tests size the bound as a multiple of one picture's BytesOf, so that it works as a count of
 * pictures, and then compare Count, Bytes and what Find returns. A find is part of the sequence
 * and not only a check: it renews a key's place in the order of use, and one asking for another
 * version drops the entry.
 */
#include "toolkit/picture/picture_cache.h"

#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

namespace {

toolkit::Picture Square(int side) {
    QImage image(side, side, QImage::Format_RGB888);
    image.fill(Qt::red);
    return toolkit::Picture(image);
}

TEST(PictureCacheTest, KeepsWithinItsBoundAndDropsTheLeastRecentlyUsedFirst) {
    const toolkit::Picture picture = Square(64);  // 12 KiB of pixels
    // One picture serves every key, so each entry costs the same and a bound of 3 * each means
    // three entries.
    const std::size_t each = toolkit::PictureCache::BytesOf(picture);
    ASSERT_GE(each, 64u * 64 * 3);

    struct Case {
        const char* steps;  // k: keep, f: find, by key letter after it
        std::vector<std::string> kept;
    };
    // Three fit.
    const Case cases[] = {
        {"ka kb kc", {"a", "b", "c"}},
        {"ka kb kc kd", {"b", "c", "d"}},
        {"ka kb kc fa kd", {"a", "c", "d"}},
        {"ka kb kc ka kd", {"a", "c", "d"}},
        {"ka ka ka", {"a"}},
        {"fa kb", {"b"}},
    };
    for (const Case& c : cases) {
        toolkit::PictureCache cache(3 * each);
        const std::string steps = c.steps;
        // A step takes three characters, the blank included. The last has no blank after it: "ka
        // kb kc" has 8 characters, so i runs 0, 3, 6 and stops at 9.
        for (size_t i = 0; i + 1 < steps.size(); i += 3) {
            const std::string key(1, steps[i + 1]);
            if (steps[i] == 'k') {
                cache.Keep(key, picture);
            } else {
                // Only the effect on the order counts here. In "ka kb kc fa kd" the find leaves b
                // as the oldest, so kd drops b and not a.
                cache.Find(key);
            }
        }
        // Counted before the finds below. The right count with every expected key found leaves no
        // room for another key.
        EXPECT_EQ(cache.Count(), c.kept.size()) << c.steps;
        EXPECT_LE(cache.Bytes(), 3 * each) << c.steps;
        for (const std::string& key : c.kept) {
            EXPECT_TRUE(cache.Find(key).SameAs(picture)) << c.steps << ": " << key;
        }
    }
}

TEST(PictureCacheTest, KeepsNeitherTheEmptyPictureNorOneLargerThanTheBound) {
    // The bound is exactly one picture of side 10: side 11 is over it, side 10 just fits.
    toolkit::PictureCache cache(toolkit::PictureCache::BytesOf(Square(10)));
    cache.Keep("big", Square(11));
    cache.Keep("empty", toolkit::Picture());
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_TRUE(cache.Find("big").IsEmpty());
    cache.Keep("fits", Square(10));
    EXPECT_EQ(cache.Count(), 1u);
    // A key kept again holds the new picture only.
    const toolkit::Picture other = Square(10);
    // The cache is full here, so the old picture's bytes must be given back for the new one to
    // stay.
    cache.Keep("fits", other);
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_TRUE(cache.Find("fits").SameAs(other));
}

TEST(PictureCacheTest, AnotherVersionOfAKeyLetsTheOldOneGoAtOnce) {
    const toolkit::Picture old = Square(10);
    const toolkit::Picture other = Square(10);
    // Room for ten, so that nothing below goes for want of space.
    toolkit::PictureCache cache(10 * toolkit::PictureCache::BytesOf(old));
    cache.Keep("a", "v1", old);
    cache.Keep("b", "v1", other);
    EXPECT_TRUE(cache.Find("a", "v1").SameAs(old));
    // This find does the dropping: the count falls from 2 to 1 and only b's bytes remain.
    EXPECT_TRUE(cache.Find("a", "v2").IsEmpty());
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_EQ(cache.Bytes(), toolkit::PictureCache::BytesOf(other));
    EXPECT_TRUE(cache.Find("a", "v1").IsEmpty()) << "gone, not kept aside";
    cache.Keep("a", "v2", other);
    EXPECT_TRUE(cache.Find("a", "v2").SameAs(other));
}

TEST(PictureCacheTest, PicturesKeptShownStayPastTheBoundUntilTheyAreLeft) {
    const toolkit::Picture picture = Square(10);
    const std::size_t each = toolkit::PictureCache::BytesOf(picture);
    toolkit::PictureCache cache(2 * each);
    for (const char* key : {"a", "b", "c", "d"}) cache.KeepShown(key, "v", picture);
    cache.Keep("e", "v", picture);
    cache.Keep("f", "v", picture);
    cache.Keep("g", "v", picture);
    EXPECT_EQ(cache.Count(), 6u) << "four shown and the two the bound holds";
    // Only f and g are counted. The four shown are outside the sum, and e made way for g.
    EXPECT_EQ(cache.Bytes(), 2 * each);
    EXPECT_TRUE(cache.Find("a", "v").SameAs(picture));
    EXPECT_TRUE(cache.Find("e", "v").IsEmpty());

    // From here the bound covers the shown pictures too. Of the six, g and a were used last, a
    // through the find above, so these two stay.
    cache.LeaveShown();
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_EQ(cache.Bytes(), 2 * each);
    EXPECT_TRUE(cache.Find("a", "v").SameAs(picture)) << "found last, used most recently";
    EXPECT_TRUE(cache.Find("g", "v").SameAs(picture));
    cache.KeepShown("a", "w", picture);
    EXPECT_EQ(cache.Bytes(), each) << "kept shown in place of the one counted";
}

}  // namespace
