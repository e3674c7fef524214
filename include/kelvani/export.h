// Symbol visibility for the loadable library.
//
// The library is built with hidden visibility; only what is marked KELVANI_API is exported.
#pragma once

#define KELVANI_API __attribute__((visibility("default")))
