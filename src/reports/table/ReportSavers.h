#pragma once

#include <QString>
#include <QStringList>

class my_report;
class tbl_report;

// A form a report can be saved in: its filter for the save dialog and the writer.
class my_save
{
public:
    explicit my_save(QString dialogFilter) : filter(std::move(dialogFilter)) {}
    virtual ~my_save() = default;
    // False with `error` ("Błąd zapisywania pliku", or "Niedostępne dla tego zestawienia" for a
    // report that is not a table report).
    virtual bool save(my_report &report, const QString &fileName, QString *error) = 0;

    const QString filter;
};

// The description (up to "[END]") and the rows in one escaped text file, each line ended by CR LF.
class save_as_vesk : public my_save
{
public:
    save_as_vesk() : my_save(QStringLiteral("Zestawienie VESK (SRP)|*.srp")) {}
    bool save(my_report &report, const QString &fileName, QString *error) override;
};

// A heading of the line section's "&" names, then one line a row of quoted values; Windows-1250.
class save_as_csv : public my_save
{
public:
    save_as_csv() : my_save(QStringLiteral("Tabela tekstowa (CSV)|*.csv")) {}
    bool save(my_report &report, const QString &fileName, QString *error) override;
};

// The same columns as the CSV table without a heading, separated by TAB; Windows-1250.
class save_as_tab : public my_save
{
public:
    save_as_tab() : my_save(QStringLiteral("Tekst separowany tabulacja|*.txt")) {}
    bool save(my_report &report, const QString &fileName, QString *error) override;
};

// The bytes of each form, for the savers and for katalog-tool.
namespace ReportFileForms {
QByteArray srp(const tbl_report &report);
// The names of the columns: every "&" name of the first word of the line section's TEXT elements,
// in order, repeated names kept.
QStringList columns(const tbl_report &report);
QByteArray csv(const tbl_report &report);
QByteArray tab(const tbl_report &report);
} // namespace ReportFileForms
