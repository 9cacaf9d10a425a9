#pragma once

#include <QString>

class TVeskClient;

// The transfers of a record's attached files, each run as a long operation: "Proszę czekać..."
// with the transfer's progress, on the worker of the progress window. The object keeps what the
// last operation was given and what came of it.
class TBlobChange
{
public:
    // The program's one transfer object.
    static TBlobChange &instance();

    // BlobGet: the record's file into the local file; true on success.
    bool fetch(TVeskClient &client, const QString &record, const QString &name, const QString &localFile);
    // BlobGetProtected: the server's message, empty when the file came.
    QString fetchWithParameters(TVeskClient &client, const QString &record, const QString &name,
                                const QString &localFile, const QString &parameters);
    // BlobAdd: the local file added to the record; the server's message, empty on success.
    QString add(TVeskClient &client, const QString &record, const QString &localFile);
    // BlobSaveAs: the record's file of this name replaced (or added) by the local file.
    QString replace(TVeskClient &client, const QString &record, const QString &name, const QString &localFile);

    // What the last operation was given and its outcome.
    const QString &record() const { return m_record; }
    const QString &name() const { return m_name; }
    const QString &localFile() const { return m_localFile; }
    const QString &parameters() const { return m_parameters; }
    bool succeeded() const { return m_success; }
    const QString &message() const { return m_message; }

private:
    void begin(const QString &record, const QString &name, const QString &localFile, const QString &parameters);

    QString m_record;
    QString m_name;
    QString m_localFile;
    QString m_parameters;
    bool m_success = false;
    QString m_message;
};
