/*
 * Hands the process arguments to varnoltMain and returns its result as the exit code.
 */
#include "startup.h"

int main(int argc, char *argv[])
{
    return varnoltMain(argc, argv);
}
