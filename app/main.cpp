/*
 * Hands the process's arguments to mxb::Main and returns its exit code.
 */
#include "app/SubMain.h"

int main(int argc, char* argv[]) { return mxb::Main(argc, argv); }
