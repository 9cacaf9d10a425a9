#pragma once

// What every test of the main window starts from: a development server of its own, a folder with
// the browser's pictures and a configuration "katalog.ini" that names the server's catalogue
// ("Demo", remembered as the last one opened) and keeps the working folder in "praca", and the
// messages the program would show, caught.
#include "app/katalog/MainWindowSupport.h"
#include "app/katalog/TForm1.h"

#include "support/DevServerProcess.h"
#include "support/MessageCapture.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class MainWindowFixture : public testing::Test
{
protected:
    // `serverArguments` go to the development server (further ports, "--services").
    explicit MainWindowFixture(QStringList serverArguments = {})
        : server(QStringLiteral(KATALOG_SOURCE_DIR), std::move(serverArguments))
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.log().toStdString();
        ASSERT_TRUE(folder.isValid());
        // The program's cache (fetched pictures) is the test's own.
        qputenv("XDG_CACHE_HOME", folder.filePath(QStringLiteral("cache")).toUtf8());
        QDir(folder.path()).mkpath(QStringLiteral("praca"));
        QDir(folder.path()).mkpath(QStringLiteral("obrazy"));
        const QDir bundled(QStringLiteral(KATALOG_SOURCE_DIR "/data/pictures"));
        for (const QString &name : bundled.entryList({QStringLiteral("*.bmp")}))
            QFile::copy(bundled.filePath(name), folder.filePath(QStringLiteral("obrazy/") + name));
        writeConfiguration();
    }

    // The configuration: the window's size, the pictures, the working folder, the server's
    // catalogue, then `extra` (the sections a test needs of its own).
    void writeConfiguration(const QString &extra = {})
    {
        QFile file(configuration());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("[OKNO]\nwysokosc=600\nszerokosc=900\n\n"
                                  "[ŚCIEŻKI]\nbmp=%INI%obrazy\n\n"
                                  "[KOLEKCJA]\nścieżka=%INI%praca\n\n"
                                  "[HISTORIA]\nid=KATALOG1\n\n"
                                  "[KATALOG1]\nnazwa=&Demo\nip=127.0.0.1\nport=%1\nuser=katalog\n\n")
                       .arg(server.port())
                       .toUtf8()
                   + extra.toUtf8());
    }

    QString configuration() const { return folder.filePath(QStringLiteral("katalog.ini")); }
    // The program's path: its folder is the test's folder.
    QString program() const { return folder.filePath(QStringLiteral("katalog")); }
    // The command line of a start with the configuration, logged in as `user` (whose password is
    // the same), or anonymous.
    QStringList arguments(const QString &user = {}) const
    {
        QStringList given{configuration()};
        if (!user.isEmpty())
            given << QStringLiteral("-login=") + user + u'/' + user;
        return given;
    }
    // A main window started with the configuration, logged in as `user` (or anonymous).
    std::unique_ptr<TForm1> startWindow(const QString &user = {}) const
    {
        auto window = std::make_unique<TForm1>(program());
        window->startUp(arguments(user));
        return window;
    }

    DevServerProcess server;
    QTemporaryDir folder;
    MessageCapture messages;
};
