#pragma once

#include "net/TVeskClient.h"
#include "session/catalogue/vesk_files.h"

#include <gtest/gtest.h>

// Opens the development server's catalogue on a port and logs in as the demo cataloguer; call it
// under ASSERT_NO_FATAL_FAILURE, so that a test stops when either fails.
inline void openLoggedIn(vesk_files &catalogue, int port)
{
    catalogue.open({QStringLiteral("127.0.0.1"), port, {}, false, QString(), {}, {}, true});
    ASSERT_TRUE(catalogue.ready()) << catalogue.errorText().toStdString();
    ASSERT_EQ(catalogue.client()->Login(QStringLiteral("katalog"), QStringLiteral("katalog"), QString()), QString());
}
