#pragma once

#include <QString>

#include <functional>

class TEdycja;
class TVeskClient;

// Links between a document and the records that depend on it (its copies, its parts): a new
// linked record, and a record's link changed or removed. First-generation servers keep the link
// in the variable "DOK_IDO" of the linked record; later ones store it with the catalogue's link
// program (the program called "WIAZANIE", its command after "WIAZANIE|").
class RecordLinks
{
public:
    struct Context {
        TEdycja *editing = nullptr;
        TVeskClient *client = nullptr;
        bool firstGeneration = false;
        QString linkProgramId;       // empty: the server has no link program
        QString linkProgramCallName; // "WIAZANIE|…"
        std::function<QString(const QString &)> displayForm;
        std::function<QString(const QString &)> indexForm;
    };

    explicit RecordLinks(Context context) : m_context(std::move(context)) {}

    // A new record linked to the document. A link the program refuses is an error: the record
    // made for it is deleted again, so that no record is left without its link.
    struct Result {
        QString number; // of the new record, in index form; empty on failure
        QString error;  // what to show the user; empty on success
    };
    Result createLinkedRecord(const QString &documentNumber);
    // The error text, or empty when the link was changed. `changed` hears the record's number.
    QString changeRecordLink(const QString &recordNumber, const QString &linkedNumber,
                             const std::function<void(const QString &)> &changed);

    static QString notSupported() { return QStringLiteral("Serwer nie realizuje tej funkcji"); }

private:
    QString programCommand() const;

    Context m_context;
};
