// The ordering window and the new password window on their own: what the user typed stays when
// the window comes back or stays open after a mistake.
#include "circulation/gui/TOknoNowegoHasla.h"
#include "circulation/gui/TOknoZamawiania.h"

#include "support/MessageCapture.h"
#include "support/ModalWindows.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

// Asked again after a refusal, the window shows the reader, how it was given and the password
// as they were typed; asked anew, the password is empty and "Nazwisko i imię" chosen.
TEST(OrderingWindow, AskedAgainItKeepsWhatWasTyped)
{
    TOknoZamawiania window;
    QStringList seen;
    whenModal<TOknoZamawiania>([&](TOknoZamawiania &w) {
        seen << w.windowTitle() << w.readerField()->text() << w.passwordField()->text()
             << (w.byCardButton()->isChecked() ? QStringLiteral("karta") : QStringLiteral("nazwisko"));
        w.passwordField()->setText(QStringLiteral("dobre"));
        w.okButton()->click();
    });
    const std::optional<ReaderIdentification> again = window.askAgain(
        QStringLiteral("Zarezerwuj egzemplarz"), ReaderIdentification{QStringLiteral("C0001"), true, QStringLiteral("zle")});
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Zarezerwuj egzemplarz"), QStringLiteral("C0001"), QStringLiteral("zle"),
                                 QStringLiteral("karta")}));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->text, QStringLiteral("C0001"));
    EXPECT_TRUE(again->byCardNumber);
    EXPECT_EQ(again->password, QStringLiteral("dobre"));
    EXPECT_TRUE(window.passwordField()->text().isEmpty()); // not kept once the window is closed

    seen.clear();
    whenModal<TOknoZamawiania>([&](TOknoZamawiania &w) {
        seen << w.passwordField()->text() << (w.byNameButton()->isChecked() ? QStringLiteral("nazwisko") : QStringLiteral("karta"));
        w.reject();
    });
    EXPECT_FALSE(window.ask(QStringLiteral("Przeglądanie kont")).has_value());
    EXPECT_EQ(seen, (QStringList{QString(), QStringLiteral("nazwisko")}));
}

// "OK" with two different passwords says so and leaves the window open with both texts; "OK"
// with the same one closes it.
TEST(NewPasswordWindow, AMismatchKeepsTheWindowAndWhatWasTyped)
{
    MessageCapture messages;
    TOknoNowegoHasla window;
    bool stayed = false;
    QString first, second;
    whenModal<TOknoNowegoHasla>([&](TOknoNowegoHasla &w) {
        w.firstField()->setText(QStringLiteral("abc"));
        w.secondField()->setText(QStringLiteral("abd"));
        w.okButton()->click();
        stayed = w.isVisible();
        first = w.firstField()->text();
        second = w.secondField()->text();
        w.secondField()->setText(QStringLiteral("abc"));
        w.okButton()->click();
    });
    const std::optional<TOknoNowegoHasla::Entered> entered = window.ask();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(first, QStringLiteral("abc"));
    EXPECT_EQ(second, QStringLiteral("abd"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Nowe hasło zostało źle powtórzone")});
    ASSERT_TRUE(entered.has_value());
    EXPECT_EQ(entered->first, QStringLiteral("abc"));
    EXPECT_EQ(entered->second, QStringLiteral("abc"));
}
