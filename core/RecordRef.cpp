/*
 * Forwards JSON reading and writing to functions typed for the record's class.
 */
#include "core/RecordRef.h"

namespace zentu
{

std::string_view RecordRef::ClassName() const
{
    return m_Class != nullptr ? std::string_view(m_Class->name) : std::string_view();
}

std::string RecordRef::Write() const
{
    // A held record implies a class, so m_Class needs no check.
    if (!HasRecord())
        return {};
    return m_Class->write(m_Record.get());
}

bool RecordRef::ReadInto(std::string_view text, std::string_view label) const
{
    if (!HasRecord())
        return false;
    return m_Class->readInto(m_Record.get(), text, label);
}

} // namespace zentu
