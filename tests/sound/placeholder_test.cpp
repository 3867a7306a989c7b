/*
 * An empty test that only checks the sound tests build.
 */
#include <gtest/gtest.h>

TEST(SoundPlaceholder, Builds) {}
