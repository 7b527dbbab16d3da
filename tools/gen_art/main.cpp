// gen_art RECIPES_FOLDER COLOR_PRESETS OUTPUT_FOLDER: paints every atlas recipe of the folder (<Atlas>.json) into
// OUTPUT_FOLDER/<Atlas>.json, the atlas the game reads, and the picture it names, OUTPUT_FOLDER/<Atlas>Texture.png:
// the placeholder sprites of the interface. The output depends on the recipes, the presets and the font alone, so
// every build makes the same bytes. A recipe with any problem stops the run (exit 1) before a file is written; a file
// is replaced whole or not at all.

#include "engine/base/Log.h"
#include "engine/base/LogSinks.h"
#include "engine/content/Texture.h"
#include "engine/platform/AtomicFile.h"
#include "engine/render/Font.h"
#include "tools/gen_art/ArtRecipe.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

namespace
{

// The font the letters of the sprites are drawn in, from the Debian package.
constexpr const char* SpriteFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

bool ReadWhole(const std::filesystem::path& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "Usage: gen_art RECIPES_FOLDER COLOR_PRESETS.json OUTPUT_FOLDER\n";
        return 2;
    }
    (void)engine::Log::AddSink(std::make_shared<engine::ConsoleLogSink>(engine::LogLevel::Warning));
    const std::filesystem::path recipesFolder = argv[1];
    const std::filesystem::path output = argv[3];

    std::string presetsText;
    if (!ReadWhole(argv[2], presetsText))
    {
        std::cerr << "gen_art: cannot read the colour presets " << argv[2] << "\n";
        return 1;
    }
    const auto presets = tools::ReadColorPresets(presetsText);

    std::vector<std::filesystem::path> files;
    std::error_code listing;
    for (const auto& entry : std::filesystem::directory_iterator(recipesFolder, listing))
    {
        if (entry.path().extension() == ".json")
            files.push_back(entry.path());
    }
    if (listing || files.empty())
    {
        std::cerr << "gen_art: no atlas recipes in " << recipesFolder.string() << "\n";
        return 1;
    }
    std::ranges::sort(files);

    std::vector<tools::AtlasRecipe> recipes;
    for (const auto& file : files)
    {
        std::string text;
        if (!ReadWhole(file, text))
        {
            std::cerr << "gen_art: cannot read " << file.string() << "\n";
            return 1;
        }
        tools::RecipeRead read = tools::ReadAtlasRecipe(text, presets);
        if (!read.recipe)
        {
            std::cerr << "gen_art: " << file.string() << ": " << read.error << "\n";
            return 1;
        }
        if (read.recipe->name != file.stem().string())
        {
            std::cerr << "gen_art: " << file.string() << ": the atlas is named \"" << read.recipe->name
                      << "\", not after its file\n";
            return 1;
        }
        recipes.push_back(std::move(*read.recipe));
    }

    std::unique_ptr<engine::Font> font = engine::Font::Load(SpriteFont, SpriteFont);
    if (!font)
    {
        std::cerr << "gen_art: the sprites' letters need " << SpriteFont << " (fonts-dejavu-core)\n";
        return 1;
    }
    std::error_code made;
    std::filesystem::create_directories(output, made);
    for (const tools::AtlasRecipe& recipe : recipes)
    {
        const tools::BuiltAtlas atlas = tools::BuildAtlas(recipe, font.get());
        const std::vector<std::uint8_t> png = engine::EncodePng(atlas.texture);
        // Flushed and renamed over the old file, readable by all: the build's other steps and the game read them.
        std::string error;
        if (png.empty() ||
            !engine::WriteFileAtomically(output / (recipe.name + "Texture.png"),
                                         std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                                         engine::SharedFileMode, error) ||
            !engine::WriteFileAtomically(output / (recipe.name + ".json"), atlas.document, engine::SharedFileMode,
                                         error))
        {
            std::cerr << "gen_art: cannot write the " << recipe.name << " atlas into " << output.string() << ": "
                      << (png.empty() ? "the picture could not be encoded" : error) << "\n";
            return 1;
        }
    }
    return 0;
}
