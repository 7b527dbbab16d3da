// gen_index CONTENT_FOLDER: writes the content index CONTENT_FOLDER/index.json (every content file's logical name,
// file, asset type, labels, size and SHA-256), which the engine reads at start instead of scanning the folder.

#include "engine/base/Log.h"
#include "engine/base/LogSinks.h"
#include "tools/gen_index/IndexWriter.h"

#include <iostream>
#include <memory>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "Usage: gen_index CONTENT_FOLDER\n";
        return 2;
    }
    (void)engine::Log::AddSink(std::make_shared<engine::ConsoleLogSink>(engine::LogLevel::Warning));
    std::string error;
    if (tools::WriteContentIndex(argv[1], error) == tools::IndexWrite::Failed)
    {
        std::cerr << "gen_index: " << error << "\n";
        return 1;
    }
    return 0;
}
