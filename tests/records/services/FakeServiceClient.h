#pragma once

// A scripted server for the form program services: index entries, collections, report texts and
// attached-file operations answer from tables the test fills in, and every such call is kept as
// one line of text; the record operations take the scripted standard answers of ScriptedClient.
#include "support/ScriptedClient.h"

#include <QFile>
#include <QMap>

class FakeServiceClient : public ScriptedClient
{
public:
    // "VESK1", "VESK2" or "VESK3", then "&name=value" pairs.
    explicit FakeServiceClient(const QString &parameters) { m_serverParameters = parameters; }

    void login(const QString &user, const QString &line2, const QString &rights)
    {
        m_loggedIn = true;
        m_userName = user;
        m_loginLine2 = line2;
        m_rights = rights;
    }

    // An entry for a call written as `calls` shows it.
    QMap<QString, QStringList> entries;
    QMap<QString, QByteArray> texts;   // "report collection 5/0", "report procedure 3 args"
    QMap<QString, QString> replies;    // "blob list R", "blob delete R name", "blob add R file", "blob saveas R name file"
    QStringList collection;            // the answer lines of GetCollection
    QStringList calls;
    QByteArray uploaded;               // what the last BlobAdd or BlobSaveAs read of its file

    std::unique_ptr<TVeskRecord> GetFirstEntry(int index, int selector, int mode, const QString &restriction,
                                               const QString &key) override
    {
        return entry(QStringLiteral("first %1/%2/%3 %4|%5").arg(index).arg(selector).arg(mode).arg(restriction, key));
    }
    std::unique_ptr<TVeskRecord> GetNextEntry(int index, int selector, int mode, const QString &currentKey,
                                              const QString &restriction) override
    {
        return entry(QStringLiteral("next %1/%2/%3 %4|%5").arg(index).arg(selector).arg(mode).arg(restriction, currentKey));
    }
    std::unique_ptr<TVeskRecord> GetPrevEntry(int index, int selector, int mode, const QString &currentKey,
                                              const QString &restriction) override
    {
        return entry(QStringLiteral("prev %1/%2/%3 %4|%5").arg(index).arg(selector).arg(mode).arg(restriction, currentKey));
    }
    std::unique_ptr<TVeskRecord> GetLastEntry(int index, int selector, int mode, const QString &restriction) override
    {
        return entry(QStringLiteral("last %1/%2/%3 %4").arg(index).arg(selector).arg(mode).arg(restriction));
    }
    std::unique_ptr<TVeskRecord> GetCollection(const QString &query) override
    {
        calls << QStringLiteral("collection ") + query;
        return record(collection);
    }
    QByteArray ReportCollectionText(int number, int report, const std::optional<QString> &) override
    {
        return text(QStringLiteral("report collection %1/%2").arg(number).arg(report));
    }
    QByteArray ReportProcedureText(int report, const QString &procedure) override
    {
        return text(QStringLiteral("report procedure %1 %2").arg(report).arg(procedure));
    }
    QString BlobList(const QString &record) override { return reply(QStringLiteral("blob list ") + record); }
    QString BlobDelete(const QString &record, const QString &name) override
    {
        return reply(QStringLiteral("blob delete %1 %2").arg(record, name));
    }
    QString BlobAdd(const QString &record, const QString &file, const ProgressFn &progress) override
    {
        upload(file, progress);
        return reply(QStringLiteral("blob add %1 %2").arg(record, file));
    }
    QString BlobSaveAs(const QString &record, const QString &name, const QString &file, const ProgressFn &progress) override
    {
        upload(file, progress);
        return reply(QStringLiteral("blob saveas %1 %2 %3").arg(record, name, file));
    }

private:
    static std::unique_ptr<TVeskRecord> record(const QStringList &lines)
    {
        if (lines.isEmpty())
            return nullptr;
        auto made = std::make_unique<TVeskRecord>();
        made->count = int(lines.size());
        for (int i = 0; i < made->count; ++i)
            made->lines[size_t(i)] = lines[i];
        return made;
    }
    std::unique_ptr<TVeskRecord> entry(const QString &call)
    {
        calls << call;
        return record(entries.value(call));
    }
    QByteArray text(const QString &call)
    {
        calls << call;
        return texts.value(call);
    }
    QString reply(const QString &call)
    {
        calls << call;
        return replies.value(call);
    }
    void upload(const QString &file, const ProgressFn &progress)
    {
        QFile source(file);
        uploaded = source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
        if (progress)
            progress(uploaded.size(), uploaded.size());
    }
};
