// gen_audio RECIPES OUTPUT_FOLDER: renders every sound of the recipes document into OUTPUT_FOLDER/<name>.wav, the
// placeholder sound effects of the game. The output depends on the recipes alone, so every build makes the same
// files. A recipe with any problem stops the run (exit 1) before a file is written; a file is replaced whole or not
// at all.

#include "engine/base/Log.h"
#include "engine/base/LogSinks.h"
#include "engine/platform/AtomicFile.h"
#include "engine/serial/FieldReadContext.h"
#include "engine/serial/Json.h"
#include "tools/gen_audio/SoundRecipe.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <system_error>

namespace
{

bool WriteWhole(const std::filesystem::path& path, const std::string& bytes)
{
    std::string error;
    if (engine::WriteFileAtomically(path, bytes, engine::SharedFileMode, error))
        return true;
    std::cerr << "gen_audio: " << path.string() << ": " << error << "\n";
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "Usage: gen_audio RECIPES.json OUTPUT_FOLDER\n";
        return 2;
    }
    (void)engine::Log::AddSink(std::make_shared<engine::ConsoleLogSink>(engine::LogLevel::Warning));
    const std::filesystem::path recipesPath = argv[1];
    const std::filesystem::path output = argv[2];

    std::ifstream in(recipesPath, std::ios::binary);
    if (!in)
    {
        std::cerr << "gen_audio: cannot read " << recipesPath.string() << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    const engine::Json document = engine::Json::parse(text.str(), nullptr, false);
    if (document.is_discarded())
    {
        std::cerr << "gen_audio: " << recipesPath.string() << " is not JSON\n";
        return 1;
    }
    engine::FieldReadContext context(recipesPath.filename().string(), engine::FieldReadMode::Authored);
    const std::vector<tools::NamedRecipe> recipes = tools::ReadRecipes(document, context);
    if (context.ProblemCount() > 0)
    {
        std::cerr << "gen_audio: " << context.ProblemCount() << " problem(s) in " << recipesPath.string()
                  << "; no clip was written\n";
        return 1;
    }

    std::error_code error;
    std::filesystem::create_directories(output, error);
    for (const tools::NamedRecipe& named : recipes)
    {
        const std::filesystem::path file = output / (named.name + ".wav");
        if (!WriteWhole(file, tools::WavFile(tools::Render(named.name, named.recipe))))
        {
            std::cerr << "gen_audio: cannot write " << file.string() << "\n";
            return 1;
        }
    }
    return 0;
}
