#pragma once

#include "circulation/OrderFlow.h"

#include <QString>
#include <QStringList>

#include <memory>

struct TVeskRecord;
class TVeskClient;

// The reservation slip ("rewers"): one data row of the table report "rewers", built from the
// reservation, the copy's entry and the library's two label lines.
namespace ReservationSlip {

// Where the label lines come from: the configuration's section "REZERWACJA", keys "nalepka1" and
// "nalepka2".
struct Labels {
    QString first;
    QString second;
};

// A value as the row carries it: "&" written ESC "1" (which the report turns back into "&"), so
// that no value can end its pair early.
QString rowValue(const QString &value);
// The copy's description (line 14 of its entry) for the row: ESC … SUB markup removed (a command
// left open ends at the next CR or at the end), the line break command and CR as blanks, trimmed.
QString description(const QString &line);

// The row: "&id=" card, "&karta=" barcode, "&data=" d.m.yyyy, "&godz=" time, "&nalepka1=",
// "&nalepka2=", "&nazwisko=", "&sn=", "&sygnatura=" (line 4 of the copy's entry), "&opis="
// (line 14); every value escaped.
QString row(const SlipData &slip, const QString &callNumber, const QString &descriptionLine, const Labels &labels);

// The copy's entry: the first entry of index 6, mode 3, at the copy's identifier as key (no
// restriction), with the display format of type "inwentarz" as selector. None when there is no
// such entry.
std::unique_ptr<TVeskRecord> fetchCopy(TVeskClient &client, qint32 selector, const QString &copyId);

} // namespace ReservationSlip
