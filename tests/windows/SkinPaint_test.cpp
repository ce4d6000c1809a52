// Filled in by the tests of this part of the skin.
#include <gtest/gtest.h>
