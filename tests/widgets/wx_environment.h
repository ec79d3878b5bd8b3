#pragma once
// Every widget test executable of this folder starts a plain toolkit application.
#include "support/wx_test_environment.h"

inline ::testing::Environment* const wx_environment_registered =
    ::testing::AddGlobalTestEnvironment(new wx_test_environment);
