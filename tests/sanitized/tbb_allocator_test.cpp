// Built into the instrumented test suites only: oneTBB must allocate through malloc there, where the
// leak checker sees its objects, and not through tbbmalloc's own pools.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

namespace {

std::vector<std::string> MappedFiles() {
    std::ifstream maps("/proc/self/maps");
    std::vector<std::string> files;
    for (std::string line; std::getline(maps, line);) {
        if (const auto slash = line.find('/'); slash != std::string::npos) files.push_back(line.substr(slash));
    }
    return files;
}

}  // namespace

TEST(SanitizedBuild, OneTbbAllocatesThroughMalloc) {
    // oneTBB chooses its allocator on its first allocation. One thread, so that ThreadSanitizer does
    // not take the hand-over of a task between oneTBB's uninstrumented workers for a race.
    std::vector<int> touched(1 << 16, 0);
    tbb::task_arena one_thread(1);
    one_thread.execute([&] { tbb::parallel_for(std::size_t{0}, touched.size(), [&](std::size_t i) { touched[i] = 1; }); });

    bool tbb_from_the_copy = false;
    for (const std::string& file : MappedFiles()) {
        EXPECT_EQ(file.find("libtbbmalloc"), std::string::npos) << file << " is loaded";
        if (file.find("/libtbb.so") != std::string::npos) {
            EXPECT_EQ(file.rfind(KELVANI_BINARY_DIR "/tbb-without-tbbmalloc/", 0), 0u) << file;
            tbb_from_the_copy = true;
        }
    }
    EXPECT_TRUE(tbb_from_the_copy) << "libtbb is not loaded";
}
