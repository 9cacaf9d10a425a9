#pragma once

#include <QString>

#include <vector>

// The popup of a form's MENU element, read from its definition: a list separated by "|" of
// pairs, an event text and a caption. A pair with an event text is an item that sends that text;
// a pair without one but with a caption opens a submenu whose items follow, up to a pair with an
// empty caption; an empty caption at the top level ends the menu.
struct MenuEntry {
    QString event;   // empty for a submenu
    QString caption;
    std::vector<MenuEntry> children;
    bool operator==(const MenuEntry &) const = default;
};

namespace MenuDefinition {
std::vector<MenuEntry> parse(const QString &definition);
} // namespace MenuDefinition
