/*
 * Hands the command line to runZelvik and returns its result as the exit code.
 */
#include "shell/Startup.h"

int main(int argc, char **argv)
{
    return zelvik::runZelvik(argc, argv);
}
