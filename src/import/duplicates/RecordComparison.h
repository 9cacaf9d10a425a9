#pragma once

#include <QString>

#include <vector>

class my_record;

// An incoming record and the catalogue's record it duplicates, field by field, for the cataloguer
// to see side by side before deciding.
struct ComparedField {
    QString tag;       // "LDR" for the leader
    int occurrence = 0;
    QString incoming;  // indicators and content ("10 ^aTitle"); empty where the record lacks it
    QString existing;
    bool differs = false;
};

// Every field either record has, in tag and occurrence order, the leader first. Fields a
// catalogue keeps to itself (its time stamp, 005) are left out.
std::vector<ComparedField> compareRecords(const my_record &incoming, const my_record &existing);
