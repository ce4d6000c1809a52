#include "cipher/cRijndael.h"
// placeholder, to be written
int32_t cRijndael::ArrayEncrypt(const std::vector<uint8_t>&, std::vector<uint8_t>&, int32_t) { return 0; }
int32_t cRijndael::ArrayDecrypt(std::vector<uint8_t>&, const std::vector<uint8_t>&, int32_t) { return 0; }
