#include <cstdlib>

#include <gtest/gtest.h>

// A C host includes the entry's header: it must be valid C on its own.
TEST(CHeader, CompilesAsC) {
    const char* command = "cc -std=c99 -pedantic -Wall -Wextra -Werror -fsyntax-only -I" KELVANI_SOURCE_DIR
                          "/include -x c " KELVANI_SOURCE_DIR "/include/kelvani/kelvani.h";
    EXPECT_EQ(std::system(command), 0) << command;
}
