#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

// A C host includes the entry's header, and the timing header of the file entry's exported variables:
// each must be valid C on its own.
TEST(CHeader, CompilesAsC) {
    for (const std::string header : {"include/kelvani/kelvani.h", "include/kelvani/legacy/timing.h"}) {
        const std::string command = "cc -std=c99 -pedantic -Wall -Wextra -Werror -fsyntax-only -I" KELVANI_SOURCE_DIR
                                    "/include -x c " KELVANI_SOURCE_DIR "/" + header;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
}
