#pragma once
// The command line of vellmoor-demo.

#include <string>
#include <vector>

#include "tools/demo/demo_server.h"

enum kesl_demo_parse_result : int {
  demo_parse_run = 0,    // settings filled in: run the world
  demo_parse_help = 1,   // --help: print the usage and stop
  demo_parse_error = 2,  // `error` says what is wrong
};

// Reads --port N, --address A.B.C.D, --keys DIR, --allow-flood,
// --flood-on-connect N, --clock-minute N, --log FILE and --help (each also as --name=value).
int kesl_demo_parse_arguments(const std::vector<std::string>& arguments, kesl_demo_settings* settings,
                              std::string* error);

const char* kesl_demo_usage();
