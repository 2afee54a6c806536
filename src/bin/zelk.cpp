#include "app/run.h"

int main(int argc, char** argv) { return zelk::app::run(argc, argv); }
