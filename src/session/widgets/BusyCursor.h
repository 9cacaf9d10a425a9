#pragma once

#include <Qt>

// The busy cursor while slow work runs on the main thread: set when made, put back when it goes
// out of scope, so that no early return leaves the cursor busy. They nest: each one puts back what
// it set.
class BusyCursor
{
public:
    explicit BusyCursor(Qt::CursorShape shape = Qt::WaitCursor);
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};
