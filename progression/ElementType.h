#pragma once

#include "engine/serial/EnumNames.h"

#include <cstdint>

namespace zentu
{

// The elements of heroes and aliens. Undefined is an alien's element when its mission names none.
enum class ElementType : std::int32_t
{
    Undefined = 0,
    Electric = 1,
    Kinetic = 2,
    Magnetic = 3,
    Nuclear = 4,
    Toxic = 5,
};

} // namespace zentu

template <>
struct engine::EnumNames<zentu::ElementType>
{
    static constexpr engine::EnumName<zentu::ElementType> entries[] = {
        {zentu::ElementType::Undefined, "Undefined"}, {zentu::ElementType::Electric, "Electric"},
        {zentu::ElementType::Kinetic, "Kinetic"},     {zentu::ElementType::Magnetic, "Magnetic"},
        {zentu::ElementType::Nuclear, "Nuclear"},     {zentu::ElementType::Toxic, "Toxic"},
    };
};
