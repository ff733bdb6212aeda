/*
 * Hands the command line to the registered test's runner.
 */
#include "test_main.h"

int main(int argc, char *argv[])
{
    return velmor::test::runRegisteredTest(argc, argv);
}
