#pragma once

// The program's start-up: everything main() does, so that the executable stays a thin shell.
int varnoltMain(int argc, char *argv[]);
