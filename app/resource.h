#pragma once
// Resource ids shared by Zelvora.rc and the code.
#define IDI_ZELVORA 1

// The program's version, in the version resource: ZELVORA_VERSION_NUMBERS and
// ZELVORA_VERSION_TEXT, from the project's version in CMakeLists.txt.
#include "ZelvoraVersion.h"
