// catgame: the game's program. Everything it does is in the app module
// (engine/app.h); this file only hands it the command line.
#include <iostream>

#include "engine/app.h"

int main(int argc, char** argv) { return eng::RunCatgame(argc, argv, std::cout, std::cerr); }
