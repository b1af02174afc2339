#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

#include "support/no_threads.h"

namespace {

// Qt splits a large fill and a large conversion over its thread pool and waits for every
// piece. While no thread of the default size can start (as under a limit on memory), the
// pieces must still be done: by the threads the program gave the pool at start-up, which are
// small enough to start anyway.
TEST(PaintThreadsTest, ALargeFillAndConversionEndWhileNoThreadOfTheDefaultSizeCanStart) {
    std::mutex mutex;
    std::condition_variable changed;
    bool start = false;
    std::promise<QRgb> painted;
    std::future<QRgb> result = painted.get_future();
    // Started while threads still can; it paints once they cannot, off the GUI thread as the
    // decoders do, where Qt splits the work.
    std::thread painter([&] {
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return start; });
        }
        QImage image(2000, 2000, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(0, 0, 255, 128));
        painter.end();
        painted.set_value(image.convertToFormat(QImage::Format_RGB888).pixel(1999, 1999));
    });
    {
        const testsupport::NoThreads noThreads;
        {
            const std::lock_guard lock(mutex);
            start = true;
        }
        changed.notify_all();
        if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // The painter waits for ever; nothing else of this program can end.
            ADD_FAILURE() << "the paint waited for a thread that never started";
            std::_Exit(EXIT_FAILURE);
        }
    }
    painter.join();
    EXPECT_EQ(result.get(), qRgb(127, 127, 255));
}

}  // namespace
