#include "app/entry.h"

int main(int argc, char** argv) { quillet::app::run_main(argc, argv); }
