#pragma once
// Resource ids shared by Zelvora.rc and the code.
#define IDI_ZELVORA 1

// The program's version, in the version resource: ZELVORA_VERSION_NUMBERS and
// ZELVORA_VERSION_TEXT, from the project's version in CMakeLists.txt.
#include "ZelvoraVersion.h"

// The .dvp files' icon in Explorer: the installer's file type points at it as
// "Zelvora.exe",-IDI_ZELVORA_DOCUMENT.
#define IDI_ZELVORA_DOCUMENT 2
