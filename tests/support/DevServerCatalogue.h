#pragma once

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
