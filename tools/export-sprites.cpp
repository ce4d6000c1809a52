// `make sprites`: writes every sprite sheet as a PNG enlarged 8 times, from the
// same colour table the program builds its sheets from, so that the skin's pixels
// can be looked at and judged.
//
//     export_sprites OUTPUT_DIR

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "skin/SpriteData.h"
#include "skin/SpritePng.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const mSkinner::SpriteSheetData& sheet : mSkinner::kSpriteSheets) {
        const auto png = mSkinner::EncodePng(mSkinner::EnlargeSheet(sheet, 8));
        const auto path = dir / (std::string(sheet.name) + ".png");
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()),
                  static_cast<std::streamsize>(png.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
            return 1;
        }
        std::printf("%s\n", path.string().c_str());
    }
    return 0;
}
