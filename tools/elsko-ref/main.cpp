// Entry point of elsko-ref, the reference rating calculator used by the tests and the demo.
#include "cli.h"

#include <iostream>

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return elsko::run(args, std::cout, std::cerr);
}
