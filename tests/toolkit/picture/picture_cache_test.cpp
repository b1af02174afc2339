/*
 * Checks a picture cache that is bounded by bytes, not by a number of entries. Small scripts of
 * keeps and finds run on a fresh cache, and the keys left behind show which picture went first.
 * Bounds are measured with the cache's own BytesOf, so they follow its way of counting.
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
    // In "ka kb kc fa kd" the find makes a newer than b, so d pushes out b; keeping a again does
    // the same.
    for (const Case& c : cases) {
        toolkit::PictureCache cache(3 * each);
        const std::string steps = c.steps;
        // A step is an operation, a key letter and a blank, so the second begins at index 3; the
        // last has no blank after it, hence i + 1.
        for (size_t i = 0; i + 1 < steps.size(); i += 3) {
            const std::string key(1, steps[i + 1]);
            if (steps[i] == 'k') {
                cache.Keep(key, picture);
            } else {
                cache.Find(key);
            }
        }
        EXPECT_EQ(cache.Count(), c.kept.size()) << c.steps;
        EXPECT_LE(cache.Bytes(), 3 * each) << c.steps;
        for (const std::string& key : c.kept) {
            EXPECT_TRUE(cache.Find(key).SameAs(picture)) << c.steps << ": " << key;
        }
    }
}

TEST(PictureCacheTest, KeepsNeitherTheEmptyPictureNorOneLargerThanTheBound) {
    // The bound is exactly one 10 x 10 picture, so 11 x 11 is too large and 10 x 10 just fits.
    toolkit::PictureCache cache(toolkit::PictureCache::BytesOf(Square(10)));
    cache.Keep("big", Square(11));
    cache.Keep("empty", toolkit::Picture());
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_TRUE(cache.Find("big").IsEmpty());
    cache.Keep("fits", Square(10));
    EXPECT_EQ(cache.Count(), 1u);
    // A key kept again holds the new picture only.
    const toolkit::Picture other = Square(10);
    cache.Keep("fits", other);
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_TRUE(cache.Find("fits").SameAs(other));
}

}  // namespace
