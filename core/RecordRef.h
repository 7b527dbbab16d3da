#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/serial/Records.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace zentu
{

// A plain record stored as JSON through its field table: a class with a DeclareFields, its own or a base's.
template <typename T>
concept SerializableRecord = std::is_class_v<T> && !std::is_const_v<T> && requires
{
    &T::DeclareFields;
};

// One record of any record class, passed between a data object and a serialization provider, neither of which
// knows the other's record class. It shares the record, never copies it, and remembers the exact class it was made
// with: the record is only ever given back as that class (As of any other class gives none; nothing is cast to a
// class it is not). It may hold no record, e.g. when a provider had none to give. Main thread only.
class RecordRef final
{
public:
    // No record and no class.
    RecordRef() = default;
    // record may be null: the reference then knows the class but holds no record.
    template <SerializableRecord T>
    explicit RecordRef(std::shared_ptr<T> record)
        : m_Record(std::move(record))
        , m_Class(&ClassOf<T>())
    {
    }

    [[nodiscard]] bool HasRecord() const { return m_Record != nullptr; }
    template <SerializableRecord T>
    [[nodiscard]] bool IsOf() const
    {
        return m_Class != nullptr && m_Class->type == typeid(T);
    }
    // The record when it was made as exactly T; null for any other class, a derived or base one included.
    template <SerializableRecord T>
    [[nodiscard]] std::shared_ptr<T> As() const
    {
        return IsOf<T>() ? std::static_pointer_cast<T>(m_Record) : nullptr;
    }
    // The class name without namespaces or enclosing classes ("SessionAnalyticsData"): the record's key in local
    // storage. Empty for a reference made without a class.
    [[nodiscard]] std::string_view ClassName() const;

    // The record as compact JSON, members in declaration order; empty text when there is no record.
    [[nodiscard]] std::string Write() const;
    // Reads the members of text into the record in place (tolerantly: absent members keep their values, unknown
    // ones are ignored, a bad value is skipped and logged). False, and the record untouched, when text is not a
    // JSON object (logged under label) or there is no record.
    [[nodiscard]] bool ReadInto(std::string_view text, std::string_view label) const;

private:
    struct RecordClass
    {
        const std::type_info& type;
        std::string name;
        std::string (*write)(const void* record);
        bool (*readInto)(void* record, std::string_view text, std::string_view label);
    };

    template <SerializableRecord T>
    [[nodiscard]] static const RecordClass& ClassOf()
    {
        static const RecordClass recordClass{
            typeid(T),
            std::string(engine::DeclaredTypeName<T>()),
            [](const void* record) { return engine::WriteRecord(*static_cast<const T*>(record)); },
            [](void* record, std::string_view text, std::string_view label) {
                return engine::ReadRecordInto(*static_cast<T*>(record), text, label);
            },
        };
        return recordClass;
    }

    std::shared_ptr<void> m_Record;
    const RecordClass* m_Class = nullptr; // a function-local static: lives for the whole run
};

} // namespace zentu
