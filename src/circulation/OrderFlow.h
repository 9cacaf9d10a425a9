#pragma once

#include "circulation/BookingOutcome.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What the ordering window gives: the reader as typed, whether by name or by card number, and the
// password.
struct ReaderIdentification {
    QString text;
    bool byCardNumber = false;
    QString password;
};

// The data of one reservation slip.
struct SlipData {
    QString card;     // the reader's card number ("karta")
    QString barcode;  // the reader's barcode ("bar")
    QString name;     // the reader's name ("nazwisko")
    QDateTime when;
    QString copyId;   // the copy's identifier ("sn")
};

// What the ordering flow needs of the windows and the server, so that it runs without windows.
class OrderHost
{
public:
    virtual ~OrderHost() = default;
    // The ordering window with this caption, emptied; none unless closed with "OK".
    virtual std::optional<ReaderIdentification> askIdentification(const QString &caption) = 0;
    // The ordering window again after the server refused the reader, with what was typed in it
    // (`typed`); none unless closed with "OK". A host that cannot show it again ends the operation.
    virtual std::optional<ReaderIdentification> askIdentificationAgain(const QString &caption, const ReaderIdentification &typed)
    {
        (void)caption, (void)typed;
        return std::nullopt;
    }
    // One circulation exchange.
    virtual BookingOutcome booking(const QString &request) = 0;
    virtual void showError(const QString &text) = 0;
    virtual void showInformation(const QString &text) = 0;
    // The account window (modal); the password lives only while it is open.
    virtual void openAccount(const QString &card, const QString &name, const QString &folder,
                             const QString &password) = 0;
    virtual bool printingSlips() const = 0;
    virtual void printSlip(const SlipData &slip) = 0;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
};

// Ordering, reserving and the account's operations: the reader identified, the operation sent,
// and the user told what came of it.
class OrderFlow
{
public:
    explicit OrderFlow(OrderHost &host) : m_host(host) {}

    // An "&" action of an index entry (or "&op=A" for the account): true when an operation was
    // done (the caller then refreshes what shows the entry). A reader the server refuses is told
    // why and asked for again, with what was typed, until the server takes one or the window is
    // closed. A reservation (and a "Zamów" that reserved) prints its slip when slips are on and
    // the answer names the copy; a prolonged loan's message shows its new date of return.
    bool handleOrderAction(const QString &action, const QString &folder);
    // Sends the action with the reader's card and password; true when the server did it.
    bool performOperation(const QString &card, const QString &password, const QString &action);

    // The identification request, by name or by card number.
    static QString identificationRequest(const ReaderIdentification &reader);

private:
    OrderHost &m_host;
};
