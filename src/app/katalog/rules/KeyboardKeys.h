#pragma once

#include <QStringView>

#include <vector>

// The keys of the program that are not commands of a menu: browsing an index, the fields of the
// search bar, and the edit window with its forms. "Pomoc" → "Klawiatura" lists them after the
// menus' own keys (which the table of the window's controls defines).
struct KeyboardKey {
    QStringView keys;
    QStringView what;
};

struct KeyboardKeyGroup {
    QStringView caption;
    std::vector<KeyboardKey> keys;
};

const std::vector<KeyboardKeyGroup> &KeyboardKeysBesideMenus();
