/*
 * Builds a window's resource path by plain joining: Folder already ends in a slash, so
 * "ConfirmDialog" is appended with no separator.
 */
#include "gui/GUIResource.h"

#include "engine/content/Template.h"
#include "engine/serial/FieldTable.h"

namespace zentu
{

void GUIResource::DeclareFields(engine::FieldTable<GUIResource>& fields)
{
    fields.Add("reference", &GUIResource::reference);
}

std::string GUIResource::GetPath(std::string_view windowTypeName)
{
    std::string path(Folder);
    path += windowTypeName;
    return path;
}

} // namespace zentu
