// Bytes handed from a writing thread to a reading one: every byte in order,
// the end seen once all is read, a reader that gives up never leaves the
// writer waiting, and a writer that could not hand everything over makes
// the reader fail rather than read a text with a hole in it.
#include "engine/block_queue.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <thread>
#include <utility>

namespace {

QueueBlock Block(const std::string& text) {
    QueueBlock block;
    block.memory = LargeBlock::Allocate();
    text.copy(block.memory.Data(), text.size());
    block.size = text.size();
    return block;
}

TEST(BlockQueue, EveryByteInOrderThenTheEnd) {
    BlockQueue queue(8);  // bound well below what is written: the writer waits for the reader
    std::string written;
    std::thread writer([&] {
        for (int i = 0; i < 1000; ++i) {
            const std::string text = std::to_string(i) + ",";
            queue.Push(Block(text));
        }
        queue.Close();
    });
    for (int i = 0; i < 1000; ++i) written += std::to_string(i) + ",";
    std::string read;
    char buffer[7];
    for (std::size_t n; (n = queue.Read(buffer, sizeof buffer)) != 0;) read.append(buffer, n);
    writer.join();
    EXPECT_EQ(read, written);
    EXPECT_EQ(queue.Read(buffer, sizeof buffer), 0u);
}

TEST(BlockQueue, ReaderThatGivesUpLetsTheWriterFinish) {
    BlockQueue queue(4);
    queue.Push(Block("full"));  // the bound reached: the next Push waits
    std::thread writer([&] {
        for (int i = 0; i < 100; ++i) queue.Push(Block("more"));
        queue.Close();
    });
    char buffer[2];
    ASSERT_EQ(queue.Read(buffer, sizeof buffer), 2u);
    queue.Abandon();
    writer.join();  // a writer left waiting would hold the test here
}

// A block read through is the writer's next room: a reader that keeps up
// costs no new memory.
TEST(BlockQueue, BlockReadThroughIsTheNextRoom) {
    BlockQueue queue;
    QueueBlock block = Block("once");
    const char* const memory = block.memory.Data();
    queue.Push(std::move(block));
    char buffer[2];
    ASSERT_EQ(queue.Read(buffer, sizeof buffer), 2u);
    EXPECT_NE(queue.Room().Data(), memory);  // still being read
    ASSERT_EQ(queue.Read(buffer, sizeof buffer), 2u);
    EXPECT_EQ(queue.Room().Data(), memory);
}

TEST(BlockQueue, BrokenQueueFailsTheReader) {
    BlockQueue queue;
    queue.Push(Block("part"));
    queue.Break();
    char buffer[16];
    EXPECT_THROW(queue.Read(buffer, sizeof buffer), std::bad_alloc);
}

}  // namespace
