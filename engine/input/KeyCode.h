#pragma once

#include "engine/serial/EnumNames.h"

#include <cstdint>

namespace engine
{

/// A key of a keyboard or a device button, by code: the code of the character the key types where it has one, so
/// Escape (the device's back key) is 27 and the letters are their lower-case characters. Input scripts name them
/// by their enumerator names ("Escape", "A", "Digit1").
enum class KeyCode : std::uint8_t
{
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27, // also the device's back key
    Space = 32,
    Digit0 = 48,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    A = 97,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
};

// Codes stay below this, so a set of keys is a small bit set.
inline constexpr int KeyCodeCount = 128;

} // namespace engine

template <>
struct engine::EnumNames<engine::KeyCode>
{
    using K = engine::KeyCode;
    static constexpr engine::EnumName<K> entries[] = {
        {K::None, "None"},     {K::Backspace, "Backspace"}, {K::Tab, "Tab"},       {K::Return, "Return"},
        {K::Escape, "Escape"}, {K::Space, "Space"},         {K::Digit0, "Digit0"}, {K::Digit1, "Digit1"},
        {K::Digit2, "Digit2"}, {K::Digit3, "Digit3"},       {K::Digit4, "Digit4"}, {K::Digit5, "Digit5"},
        {K::Digit6, "Digit6"}, {K::Digit7, "Digit7"},       {K::Digit8, "Digit8"}, {K::Digit9, "Digit9"},
        {K::A, "A"},           {K::B, "B"},                 {K::C, "C"},           {K::D, "D"},
        {K::E, "E"},           {K::F, "F"},                 {K::G, "G"},           {K::H, "H"},
        {K::I, "I"},           {K::J, "J"},                 {K::K, "K"},           {K::L, "L"},
        {K::M, "M"},           {K::N, "N"},                 {K::O, "O"},           {K::P, "P"},
        {K::Q, "Q"},           {K::R, "R"},                 {K::S, "S"},           {K::T, "T"},
        {K::U, "U"},           {K::V, "V"},                 {K::W, "W"},           {K::X, "X"},
        {K::Y, "Y"},           {K::Z, "Z"},
    };
};
