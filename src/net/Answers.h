#pragma once

#include <QString>

#include <array>

// The standard answer: up to 50 text lines. Lines are numbered from 1 as the servers number
// them; lines beyond count are empty.
struct TAnswer {
    static constexpr int kMaxLines = 50;

    int count = 0;
    std::array<QString, kMaxLines> lines;

    const QString &line(int number) const { return lines[number - 1]; }
    QString &line(int number) { return lines[number - 1]; }
    void clear()
    {
        count = 0;
        lines.fill(QString());
    }
};

// A record answer: the standard answer plus the number the caller asked about (a record or an
// index code). Made by the reader, owned by the caller.
struct TVeskRecord {
    int number = 0;
    int count = 0;
    std::array<QString, TAnswer::kMaxLines> lines;

    const QString &line(int lineNumber) const { return lines[lineNumber - 1]; }
};
