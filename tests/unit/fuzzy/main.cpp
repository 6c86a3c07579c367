// main.cpp: the test program's own entry point. The oracle library exports a
// main of its own (its console program), which must not be the one linked.
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
