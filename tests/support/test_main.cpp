/*
 * Runs the GoogleTest cases with a ScratchEnvironment registered for the whole run.
 */
#include <gtest/gtest.h>

#include "tests/support/scratch.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new ScratchEnvironment);
    return RUN_ALL_TESTS();
}
