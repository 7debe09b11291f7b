#pragma once

// The program's start-up: everything main() does, so that the executable stays a thin shell.
int varnoltMain(int argc, char *argv[]);

// The single-instance segment's key.
constexpr const char *kSingleInstanceKey = "Varnolt_client_2020";
