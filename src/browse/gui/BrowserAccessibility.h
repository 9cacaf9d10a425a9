#pragma once

// What the accessibility layer reads of a browser: the browser is a list, each cell a list item
// whose name is the entry's text as it is shown, selected when it is the current entry. The
// browser tells the layer when the current entry changes, so the entry is read out.
namespace BrowserAccessibility {

// Installs the interfaces of the browser and its cells, once for the program.
void install();

} // namespace BrowserAccessibility
