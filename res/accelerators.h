// Accelerator table 128 as constant data: each key with its modifiers and the command it sends.
#pragma once

#include <cstdint>
#include <span>

namespace rastovec::res {

// Keys by their virtual-key number: digits and letters are their (upper-case) character codes,
// F1 ... F12 run consecutively from 0x70. Only keys of one meaning on every keyboard layout are
// here.
enum class Key : uint16_t {
    Backspace = 0x08,
    Insert = 0x2D,
    Delete = 0x2E,
    D0 = '0', D1, D2, D3, D4, D5, D6, D7, D8, D9,
    A = 'A', B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    F1 = 0x70, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

// Modifier keys held with the key; a set of bits.
enum class KeyModifiers : uint8_t {
    None = 0,
    Shift = 1,
    Ctrl = 2,
    Alt = 4,
};

constexpr KeyModifiers operator|(KeyModifiers a, KeyModifiers b) {
    return static_cast<KeyModifiers>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}

constexpr bool HasModifier(KeyModifiers set, KeyModifiers one) {
    return (static_cast<uint8_t>(set) & static_cast<uint8_t>(one)) != 0;
}

// One key combination and its command. The table may bind several keys to one command.
struct Accelerator {
    Key key;
    KeyModifiers modifiers;
    unsigned commandId;
};

struct AcceleratorTable {
    unsigned id;
    std::span<const Accelerator> entries;
};

// Accelerator table `id` (IDR_MAINFRAME, the program's only one), or nullptr.
const AcceleratorTable* FindAcceleratorTable(unsigned id);

} // namespace rastovec::res
