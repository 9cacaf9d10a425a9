#pragma once

#include "net/Answers.h"
#include "net/TVeskClient.h"
#include "session/catalogue/vesk_files.h"

#include <gtest/gtest.h>

// Opens the development server's catalogue on a port and logs in as the demo cataloguer; call it
// under ASSERT_NO_FATAL_FAILURE, so that a test stops when either fails.
// `callbacks` hear of failures, as the program's session does.
inline void openLoggedIn(vesk_files &catalogue, int port, ClientCallbacks callbacks = {})
{
    catalogue.open({QStringLiteral("127.0.0.1"), port, std::move(callbacks), false, QString(), {}, {}, true, 0, {}});
    ASSERT_TRUE(catalogue.ready()) << catalogue.errorText().toStdString();
    ASSERT_EQ(catalogue.client()->Login(QStringLiteral("katalog"), QStringLiteral("katalog"), QString()), QString());
}

// The development server's key of a record (kind letter and number, "U12"), or empty when there is
// no record of that number: the server names its records by their own number, which differs from
// the numbers the client makes of keys. The record is opened and released again.
inline QString demoRecordKey(TVeskClient &client, int number, const QString &kinds = QStringLiteral("UNSACP"))
{
    for (const QChar kind : kinds) {
        const QString key = kind + QString::number(number);
        TAnswer answer;
        client.OpenRecord(key, answer);
        if (answer.count >= 1 && answer.line(1).isEmpty()) {
            TAnswer left;
            client.LeaveRecord(key, left);
            return key;
        }
    }
    return {};
}
