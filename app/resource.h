#pragma once
// Resource ids shared by Zelvora.rc and the code.
#define IDI_ZELVORA 1
