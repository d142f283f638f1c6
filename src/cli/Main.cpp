// velmorax-cli: the window's three commands, and a parameter checker, for scripts and servers.
#include <iostream>

#include "CliApp.h"

int main(int argc, char** argv) {
  return velmorax::RunCli(argc, argv, std::cout, std::cerr);
}
