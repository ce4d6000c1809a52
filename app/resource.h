#pragma once
// Resource ids shared by Zelvora.rc and the code.
#define IDI_ZELVORA 1

// The program's version, in the version resource.
#define ZELVORA_VERSION_NUMBERS 1, 1, 0, 0
#define ZELVORA_VERSION_TEXT "1.1.0.0"
