#pragma once

#include <QString>

// What the standard diagnostics of Z39.50 (the Bib-1 set, 1.2.840.10003.4.1) and of SRU
// (info:srw/diagnostic/1/N) mean, in Polish for the cataloguer: the standard conditions 1–33,
// 100–132 and 201–247 of Bib-1 and 1–121 of SRU. A number outside the table gives the yaz
// toolkit's English text for it when yaz knows one, else an empty text.
namespace Diagnostics {

QString bib1Meaning(qint64 condition);
QString sruMeaning(qint64 condition);

// "Serwer Z39.50 zgłosił błąd 114: nieobsługiwany atrybut użycia (1=31)": the number, its meaning
// when there is one and the server's additional information in brackets.
QString bib1Message(qint64 condition, const QString &addinfo);
// The same for SRU: "Serwer SRU zgłosił błąd 16: nieobsługiwany indeks (dc.date)".
QString sruMessage(qint64 condition, const QString &details);

} // namespace Diagnostics
